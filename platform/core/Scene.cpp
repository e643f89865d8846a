#include "platform/core/Scene.h"

#include <algorithm>
#include <cassert>

namespace {
// Never reused for the life of the process (see Life.h).
ObjectId NextObjectId() {
    static ObjectId next = 1;
    return next++;
}
}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // Destruction steps for everything still here, while every object is still
    // allocated (so they may look at each other), then free it all.
    std::vector<Behaviour*> all = behaviours;
    for (Behaviour* b : all) {
        if (b->destroyed) continue;
        b->destroyed = true;
        b->OnDestroy();
    }
    for (auto& slot : routines)
        if (slot.handle) slot.handle.destroy();
    routines.clear();
    for (auto& o : owned) {
        o->life->alive = false;
        for (auto& b : o->behaviours) b->life->alive = false;
    }
    behaviours.clear();
    objectOrder.clear();
    owned.clear();
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), NextObjectId()));
    SceneObject* raw = obj.get();
    owned.push_back(std::move(obj));
    objectOrder.push_back(raw);
    if (parent) raw->SetParent(parent);
    return raw;
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (SceneObject* o : objectOrder)
        if (!o->parent) roots.push_back(o);
    return roots;
}

SceneObject* Scene::Find(std::string_view name) const {
    for (SceneObject* o : objectOrder)
        if (o->name == name) return o;
    return nullptr;
}

void Scene::Register(Behaviour* b) {
    behaviours.push_back(b);
    pendingStart.push_back(b);
}

void Scene::RequestDestroy(SceneObject* o) { pendingObjectDestroy.push_back(o); }
void Scene::RequestDestroy(Behaviour* b) { pendingBehaviourDestroy.push_back(b); }

void Scene::Step(float hostDelta) {
    assert(!inFrame && "Scene::Step called from inside a frame");
    inFrame = true;
    clock.Advance(hostDelta);
    // Waits begun before this frame count down from this frame on.
    for (auto& slot : routines)
        if (slot.handle && !slot.handle.done()) slot.handle.promise().freshWait = false;

    RunStartSteps();

    // Behaviours attached during the frame steps are not started and so are
    // skipped; the count is cached for the same reason.
    const std::size_t count = behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours[i];
        if (b->started && b->enabled && !b->destroyed && b->object->activeInHierarchy) b->Update();
    }

    RunRoutines();

    const std::size_t lateCount = behaviours.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Behaviour* b = behaviours[i];
        if (b->started && b->enabled && !b->destroyed && b->object->activeInHierarchy) b->LateUpdate();
    }

    FlushDestroyed();
    inFrame = false;
}

void Scene::RunStartSteps() {
    // Index loop: start steps may attach behaviours, which start in this pass.
    // The waiting list is kept between frames (a scene with many inactive
    // panels re-lists their behaviours every frame), not reallocated.
    std::vector<Behaviour*>& waiting = startScratch;
    waiting.clear();
    for (std::size_t i = 0; i < pendingStart.size(); ++i) {
        Behaviour* b = pendingStart[i];
        if (b->destroyed || b->started) continue;
        if (!b->object->activeInHierarchy) {
            waiting.push_back(b);  // starts in the first frame its object is active
            continue;
        }
        b->started = true;
        b->Start();
    }
    pendingStart.swap(waiting);
}

void Scene::RunRoutines() {
    runningRoutines = true;
    const double dt = clock.DeltaTime();
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines[i].stopped || !routines[i].handle) continue;
        if (!routines[i].ownerLife->alive || routines[i].owner->destroyed) {
            routines[i].stopped = true;
            continue;
        }
        if (!routines[i].owner->IsActiveAndEnabled()) continue;
        auto& promise = routines[i].handle.promise();
        if (promise.freshWait) continue;
        promise.waitRemaining -= dt;
        // A microsecond of slack so that, say, 0.25 s at 60 frames a second is
        // exactly 15 frames despite rounding.
        if (promise.waitRemaining > 1e-6) continue;
        Routine::Handle h = routines[i].handle;
        h.resume();  // may start or stop routines: re-index afterwards
        if (h.done()) {
            routines[i].stopped = true;
        } else {
            h.promise().freshWait = false;
        }
    }
    runningRoutines = false;
    SweepRoutines();
}

void Scene::SweepRoutines() {
    if (runningRoutines) return;
    auto finished = [](const RoutineSlot& s) { return s.stopped || !s.ownerLife->alive; };
    for (auto& slot : routines) {
        if (finished(slot) && slot.handle) {
            slot.handle.destroy();
            slot.handle = {};
        }
    }
    routines.erase(std::remove_if(routines.begin(), routines.end(), finished), routines.end());
}

RoutineId Scene::StartRoutine(Behaviour& owner, Routine routine) {
    if (routine.Done()) return 0;  // finished without ever waiting
    RoutineId id = nextRoutineId++;
    routines.push_back({id, &owner, owner.life, routine.Release()});
    return id;
}

void Scene::StopRoutine(RoutineId id) {
    if (id == 0) return;
    for (auto& slot : routines)
        if (slot.id == id) slot.stopped = true;
    // A routine may stop itself while it runs: its frame is freed after it yields.
    SweepRoutines();
}

void Scene::StopRoutinesOf(const Behaviour& owner) {
    for (auto& slot : routines)
        if (slot.owner == &owner) slot.stopped = true;
    SweepRoutines();
}

bool Scene::IsRoutineRunning(RoutineId id) const {
    if (id == 0) return false;
    for (const auto& slot : routines)
        if (slot.id == id) return !slot.stopped && slot.ownerLife->alive && slot.handle && !slot.handle.done();
    return false;
}

double Scene::RoutineWaitLeft(RoutineId id) const {
    if (!IsRoutineRunning(id)) return -1.0;
    for (const auto& slot : routines)
        if (slot.id == id) return slot.handle.promise().waitRemaining;
    return -1.0;
}

bool Scene::SetRoutineWaitLeft(RoutineId id, double seconds) {
    if (!IsRoutineRunning(id)) return false;
    for (auto& slot : routines)
        if (slot.id == id) slot.handle.promise().waitRemaining = seconds;
    return true;
}

std::size_t Scene::RoutineCount() const {
    std::size_t n = 0;
    for (const auto& slot : routines)
        if (!slot.stopped && slot.ownerLife->alive) ++n;
    return n;
}

void Scene::FlushDestroyed() {
    // Destruction steps may destroy more; keep going until nothing is pending.
    while (!pendingObjectDestroy.empty() || !pendingBehaviourDestroy.empty()) {
        std::vector<SceneObject*> objects;
        std::vector<SceneObject*> requested;
        requested.swap(pendingObjectDestroy);
        std::vector<Behaviour*> lone;
        lone.swap(pendingBehaviourDestroy);

        // The requested objects and all their descendants, parents first.
        auto collect = [&](auto&& self, SceneObject* o) -> void {
            if (std::find(objects.begin(), objects.end(), o) != objects.end()) return;
            objects.push_back(o);
            for (SceneObject* c : o->children) self(self, c);
        };
        for (SceneObject* o : requested)
            if (o->life->alive) collect(collect, o);

        for (SceneObject* o : objects) {
            o->destroyPending = true;
            for (auto& b : o->behaviours) {
                if (b->destroyed) continue;
                b->destroyed = true;
                b->OnDestroy();
            }
        }
        for (Behaviour* b : lone) {
            if (b->destroyed) continue;
            b->destroyed = true;
            b->OnDestroy();
        }

        // Now let go: Refs read absent, lists forget them, memory is freed.
        for (SceneObject* o : objects) {
            o->life->alive = false;
            for (auto& b : o->behaviours) b->life->alive = false;
        }
        for (Behaviour* b : lone) b->life->alive = false;

        auto gone = [](Behaviour* b) { return !b->life->alive; };
        behaviours.erase(std::remove_if(behaviours.begin(), behaviours.end(), gone), behaviours.end());
        pendingStart.erase(std::remove_if(pendingStart.begin(), pendingStart.end(), gone), pendingStart.end());
        for (Behaviour* b : lone) {
            auto& list = b->object->behaviours;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [b](const std::unique_ptr<Behaviour>& p) { return p.get() == b; }),
                       list.end());
        }
        for (SceneObject* o : objects) {
            if (o->parent && o->parent->life->alive) {
                auto& s = o->parent->children;
                s.erase(std::remove(s.begin(), s.end(), o), s.end());
            }
        }
        auto deadObject = [](SceneObject* o) { return !o->life->alive; };
        objectOrder.erase(std::remove_if(objectOrder.begin(), objectOrder.end(), deadObject), objectOrder.end());
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                                   [](const std::unique_ptr<SceneObject>& o) { return !o->life->alive; }),
                    owned.end());
        SweepRoutines();
    }
}
