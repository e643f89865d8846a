/*
 * Keeps a tree of placed nodes whose world position, rotation and scale are not stored but worked
 * out by following the parent links on each call. The setters for world values convert them to
 * local ones against the current parent, so that link must be right before they run. The
 * in-hierarchy active flag is cached instead, and pushed down the subtree when a node is
 * re-parented or its own flag changes. Registering behaviours and carrying out destruction are
 * handed to the scene.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"

namespace {
Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float r = degrees * Deg2Rad;
    float c = std::cos(r);
    float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A zero scale gives 0 instead of infinity, so local values stay finite under a flattened parent.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

SceneObject::SceneObject(Scene& owner, std::string objectName, ObjectId objectId)
    : scene(&owner), name(std::move(objectName)), id(objectId) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent || newParent == this) return;
    if (newParent && newParent->IsDescendantOf(this)) return;  // would make a cycle
    // World values are read before unlinking, since they depend on the old parent.
    Vec3 worldPos = Position();
    float worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (keepWorld) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scaled by 2 becomes a local 3.
        localScale = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    RefreshActiveInHierarchy();
}

SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (SceneObject* c : children)
        if (c->name == childName) return c;
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view childName) const {
    for (SceneObject* c : children) {
        if (c->name == childName) return c;
        if (SceneObject* d = c->FindDescendant(childName)) return d;
    }
    return nullptr;
}

int SceneObject::SiblingIndex() const {
    if (!parent) return 0;
    auto& s = parent->children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = parent; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    Vec3 p{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    // Scale, rotate, then move: (1, 0) with scale 2, rotation 90 and position (5, 0) becomes (5,
    // 2), which the parent then transforms in turn.
    p = RotateZ(p, localRotation) + localPosition;
    return parent ? parent->TransformPoint(p) : p;
}

Vec3 SceneObject::Position() const { return parent ? parent->TransformPoint(localPosition) : localPosition; }

void SceneObject::SetPosition(Vec3 world) {
    if (!parent) {
        localPosition = world;
        return;
    }
    // Works backwards through the parent's placement: for a root parent at (1, 0), rotation 90,
    // scale 2, world (1, 4) turns into (4, 0), then local (2, 0).
    Vec3 rel = RotateZ(world - parent->Position(), -parent->Rotation());
    Vec3 s = parent->LossyScale();
    localPosition = {SafeDiv(rel.x, s.x), SafeDiv(rel.y, s.y), SafeDiv(rel.z, s.z)};
}

float SceneObject::Rotation() const { return parent ? parent->Rotation() + localRotation : localRotation; }

void SceneObject::SetRotation(float worldDegrees) {
    localRotation = parent ? worldDegrees - parent->Rotation() : worldDegrees;
}

void SceneObject::SetRotationFromUp(Vec3 direction) {
    if (direction.x == 0.0f && direction.y == 0.0f) return;
    // Turning (0, 1) counter-clockwise by a gives (-sin a, cos a).
    SetRotation(std::atan2(-direction.x, direction.y) * Rad2Deg);
}

Vec3 SceneObject::Up() const { return RotateZ({0.0f, 1.0f, 0.0f}, Rotation()); }

Vec3 SceneObject::LossyScale() const {
    if (!parent) return localScale;
    Vec3 p = parent->LossyScale();
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    // Reads the parent's cached flag, so a node is settled before its children.
    activeInHierarchy = activeSelf && (!parent || parent->activeInHierarchy);
    for (SceneObject* c : children) c->RefreshActiveInHierarchy();
}

void SceneObject::Attach(std::unique_ptr<Behaviour> b) {
    Behaviour* raw = b.get();
    // The back link and the list entry come before Awake, so the behaviour can already use its
    // object there.
    raw->object = this;
    behaviours.push_back(std::move(b));
    scene->Register(raw);
    raw->Awake();
}

void SceneObject::Destroy() {
    if (destroyPending) return;
    destroyPending = true;
    scene->RequestDestroy(this);
}
