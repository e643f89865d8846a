#pragma once
// The scene: owns every scene object and drives the frame.
//
// Step(hostDelta) runs exactly, on one thread:
//   0. the clock advances: delta = min(hostDelta, 1/3 s) * time scale;
//   1. start steps of behaviours attached since the last frame, in attach order
//      (a behaviour attached during this phase starts in it too; one whose
//      object is inactive waits until a frame in which it is active);
//   2. every frame step, in attach order, of started, enabled behaviours on
//      active objects (behaviours attached during this phase first run next
//      frame);
//   3. timed routines whose wait has elapsed;
//   4. every late frame step;
//   5. end of frame: objects and behaviours destroyed during the frame run their
//      destruction steps and go; Refs to them read as absent from then on.
//
// Scenes know nothing of each other: code that makes objects is handed the
// scene to make them in (a behaviour has its own, GetScene()).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Clock.h"
#include "platform/core/InputSnapshot.h"
#include "platform/core/SceneObject.h"

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);

    void Step(float hostDelta);

    Clock& GetClock() { return clock; }
    const Clock& GetClock() const { return clock; }
    const InputSnapshot& Input() const { return input; }
    void SetInput(const InputSnapshot& snapshot) { input = snapshot; }
    InputSnapshot& MutableInput() { return input; }

    // Every live object in creation order (destroy-pending ones included).
    const std::vector<SceneObject*>& Objects() const { return objectOrder; }
    // Objects without a parent, in creation order.
    std::vector<SceneObject*> RootObjects() const;
    // First object with this name in creation order, or nullptr.
    SceneObject* Find(std::string_view name) const;
    template <class T>
    T* FindBehaviour() const {
        for (Behaviour* b : behaviours)
            if (auto* t = BehaviourAs<T>(b); t && !b->destroyed) return t;
        return nullptr;
    }
    template <class T, class F>
    void ForEachBehaviour(F&& fn) const {
        for (Behaviour* b : behaviours)
            if (auto* t = BehaviourAs<T>(b); t && !b->destroyed) fn(*t);
    }
    std::size_t ObjectCount() const { return objectOrder.size(); }
    std::size_t BehaviourCount() const { return behaviours.size(); }
    bool InFrame() const { return inFrame; }

    // Routines (normally reached through Behaviour::StartRoutine).
    RoutineId StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Behaviour& owner);
    bool IsRoutineRunning(RoutineId id) const;
    std::size_t RoutineCount() const;
    // What is left of a running routine's wait (game seconds), to keep a run;
    // negative when no such routine is running.
    double RoutineWaitLeft(RoutineId id) const;
    // Sets what is left of its wait; false when no such routine is running.
    bool SetRoutineWaitLeft(RoutineId id, double seconds);

private:
    friend class SceneObject;
    friend class Behaviour;

    struct RoutineSlot {
        RoutineId id;
        Behaviour* owner;
        LifePtr ownerLife;
        Routine::Handle handle;
        bool stopped = false;
    };

    void Register(Behaviour* b);
    void RequestDestroy(SceneObject* o);
    void RequestDestroy(Behaviour* b);
    void RunStartSteps();
    void RunRoutines();
    void FlushDestroyed();
    void SweepRoutines();

    Clock clock;
    InputSnapshot input;
    std::vector<std::unique_ptr<SceneObject>> owned;
    std::vector<SceneObject*> objectOrder;
    std::vector<Behaviour*> behaviours;   // attach order
    std::vector<Behaviour*> pendingStart;
    std::vector<Behaviour*> startScratch;  // RunStartSteps' waiting list, reused
    std::vector<SceneObject*> pendingObjectDestroy;
    std::vector<Behaviour*> pendingBehaviourDestroy;
    std::vector<RoutineSlot> routines;
    RoutineId nextRoutineId = 1;
    bool inFrame = false;
    bool runningRoutines = false;
};
