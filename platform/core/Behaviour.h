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
#include <type_traits>
#include <typeinfo>

#include "platform/core/Life.h"
#include "platform/core/Routine.h"

class Scene;
class SceneObject;
struct InputSnapshot;

using RoutineId = std::uint64_t;

class Behaviour;

// `dynamic_cast<T*>(b)`, answered from a small per-thread memo of which
// dynamic types are a T once each type has been asked about (the look-ups
// that walk every behaviour of every object each frame are otherwise mostly
// the runtime's type-name comparisons). Same answer as dynamic_cast, always:
// a null stays null, a derived type is found through its base, and a T that
// is not reached by a plain static_cast from Behaviour (an interface beside
// it, a virtual base) goes to dynamic_cast every time.
template <class T>
T* BehaviourAs(Behaviour* b);
template <class T>
const T* BehaviourAs(const Behaviour* b) {
    return BehaviourAs<const T>(const_cast<Behaviour*>(b));
}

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

namespace behaviour_as_detail {

template <class T>
concept StaticallyReached = requires(Behaviour* b) { static_cast<T*>(b); };

// Direct-mapped: a slot holds one dynamic type and whether it is a T; a
// clash just asks dynamic_cast again and keeps the newer answer.
struct Slot {
    const std::type_info* type;
    bool is;
};
inline constexpr unsigned Slots = 64;

template <class T>
struct Memo {
    static thread_local Slot slots[Slots];
};
template <class T>
thread_local Slot Memo<T>::slots[Slots] = {};

}  // namespace behaviour_as_detail

template <class T>
T* BehaviourAs(Behaviour* b) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (behaviour_as_detail::StaticallyReached<Plain>) {
        if (!b) return nullptr;
        const std::type_info* type = &typeid(*b);
        const auto key = reinterpret_cast<std::uintptr_t>(type);
        behaviour_as_detail::Slot& slot =
            behaviour_as_detail::Memo<Plain>::slots[(key >> 4 ^ key >> 10) & (behaviour_as_detail::Slots - 1)];
        if (slot.type != type) slot = {type, dynamic_cast<Plain*>(b) != nullptr};
        return slot.is ? static_cast<Plain*>(b) : nullptr;
    } else {
        return dynamic_cast<T*>(b);
    }
}

