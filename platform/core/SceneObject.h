#pragma once
// A scene object: a named node with a parent and ordered children, a local
// placement (position, rotation about the view axis in degrees counter-clockwise,
// scale), an active flag and attached behaviours. It may carry a sprite renderer
// or be a widget (both are behaviours).
//
// Objects are created and owned by their Scene (Scene::CreateObject). Destroy()
// takes effect at the end of the frame: until then the object is still present
// and keeps running; then its and its children's destruction steps run and every
// Ref to them reads as absent.
//
// An inactive object (or one under an inactive parent) is neither drawn nor
// stepped.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Life.h"
#include "platform/core/Math.h"

class Behaviour;
class Scene;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    ObjectId Id() const { return id; }
    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    Scene& GetScene() const { return *scene; }
    const LifePtr& LifeHandle() const { return life; }

    // --- hierarchy -----------------------------------------------------------
    SceneObject* Parent() const { return parent; }
    // Re-parent (nullptr = scene root), appended as the last child. With
    // keepWorld the world placement is kept, otherwise the local one.
    void SetParent(SceneObject* newParent, bool keepWorld = false);
    const std::vector<SceneObject*>& Children() const { return children; }
    // Direct child with this name (first in child order), or nullptr.
    SceneObject* FindChild(std::string_view childName) const;
    // Any descendant with this name, depth first in child order, or nullptr.
    SceneObject* FindDescendant(std::string_view childName) const;
    int SiblingIndex() const;
    bool IsDescendantOf(const SceneObject* ancestor) const;

    // --- placement -----------------------------------------------------------
    Vec3 localPosition{};
    float localRotation = 0.0f;  // degrees, counter-clockwise about the view axis
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    Vec3 Position() const;              // world
    void SetPosition(Vec3 world);
    float Rotation() const;             // world, degrees
    void SetRotation(float worldDegrees);
    // The shortest rotation turning the up axis (0, 1, 0) onto `direction`
    // (a zero direction leaves the rotation unchanged).
    void SetRotationFromUp(Vec3 direction);
    Vec3 Up() const;                    // world up axis after rotation
    Vec3 LossyScale() const;            // product of the scales up the chain
    void SetUniformScale(float s) { localScale = {s, s, s}; }
    Vec3 TransformPoint(Vec3 local) const;  // local point to world

    // --- activity ------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool active);

    // --- behaviours ----------------------------------------------------------
    // Attach a new behaviour; its creation step runs inside this call.
    template <class T, class... Args>
    T* AddBehaviour(Args&&... args);
    // First attached behaviour of type T (or derived), or nullptr.
    template <class T>
    T* GetBehaviour() const;
    template <class T>
    T* GetOrAddBehaviour() {
        T* b = GetBehaviour<T>();
        return b ? b : AddBehaviour<T>();
    }
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours; }

    // --- lifetime ------------------------------------------------------------
    // Destroy at the end of the frame, with every child.
    void Destroy();
    bool IsDestroyPending() const { return destroyPending; }

private:
    friend class Scene;
    SceneObject(Scene& owner, std::string objectName, ObjectId objectId);
    void RefreshActiveInHierarchy();
    void Attach(std::unique_ptr<Behaviour> b);

    Scene* scene;
    std::string name;
    ObjectId id;
    LifePtr life = std::make_shared<Life>();
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyPending = false;
};

#include "platform/core/Behaviour.h"

template <class T, class... Args>
T* SceneObject::AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>, "AddBehaviour takes Behaviour types");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
}

template <class T>
T* SceneObject::GetBehaviour() const {
    for (const auto& b : behaviours) {
        if (b->IsDestroyPending()) continue;
        if (auto* t = BehaviourAs<T>(b.get())) return t;
    }
    return nullptr;
}
