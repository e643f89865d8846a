#pragma once
// A behaviour: game logic attached to a scene object, driven by five hooks.
//
//   Awake()      creation step: at once, inside AddBehaviour
//   Start()      start step: once, at the start of the first frame in which the
//                object is active after the behaviour was attached
//   Update()     frame step, every frame while active and enabled
//   LateUpdate() late frame step, after every frame step and timed routine
//   OnDestroy()  destruction step: at the end of the frame in which the object
//                (or this behaviour) was destroyed
//
// Frame order is written once, in Scene::Step.

#include <cstdint>

#include "platform/core/Life.h"
#include "platform/core/Routine.h"

class Scene;
class SceneObject;
struct InputSnapshot;

using RoutineId = std::uint64_t;

class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    SceneObject& Object() const { return *object; }
    Scene& GetScene() const;
    const LifePtr& LifeHandle() const { return life; }

    // A disabled behaviour gets no frame or late frame steps.
    bool enabled = true;
    bool IsActiveAndEnabled() const;

    // Clock shortcuts.
    float DeltaTime() const;
    float Time() const;
    const InputSnapshot& Input() const;

    // Timed routines owned by this behaviour (see Routine.h). A RoutineId of 0
    // is never used, so 0 means "none".
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

    // Remove just this behaviour at the end of the frame.
    void Destroy();
    bool IsDestroyPending() const { return destroyPending; }
    bool HasStarted() const { return started; }

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneObject;
    SceneObject* object = nullptr;
    LifePtr life = std::make_shared<Life>();
    bool started = false;
    bool destroyPending = false;
    bool destroyed = false;
};
