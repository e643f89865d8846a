#pragma once
// Ref<T>: a safe reference to a scene object or a behaviour.
//
// "Present" means set and not destroyed. A Ref reads as absent (Get() returns
// nullptr) once its target has been destroyed at the end of a frame, or after
// the scene that owned it is gone. Until the end of the frame in which Destroy()
// was called, the target is still present, exactly like the game expects.
//
// T must offer `const LifePtr& LifeHandle() const` (SceneObject and Behaviour do).
// Game code keeps Refs, never raw pointers, across frames.

#include <cassert>
#include <cstddef>

#include "platform/core/Life.h"

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target), life(target ? target->LifeHandle() : LifePtr{}) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr(other.ptr), life(other.life) {}

    T* Get() const { return (ptr && life && life->alive) ? ptr : nullptr; }
    bool IsPresent() const { return Get() != nullptr; }
    explicit operator bool() const { return IsPresent(); }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing an absent Ref: test IsPresent() first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    void Reset() {
        ptr = nullptr;
        life.reset();
    }
    // Same target (both absent counts as equal).
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    template <class U>
    friend class Ref;
    T* ptr = nullptr;
    LifePtr life;
};

template <class T>
bool IsPresent(const Ref<T>& r) {
    return r.IsPresent();
}
