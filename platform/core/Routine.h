#pragma once
// Timed routines: small resumable tasks written as C++20 coroutines.
//
//   Routine RoomManager::SpawnSequence(int room) {
//       for (...) { SpawnEnemy(...); co_await Wait(0.25f); }
//       co_await Wait(0.35f);
//       roomActive = true;
//   }
//   spawnRoutine = StartRoutine(SpawnSequence(room));
//
// The body runs at once up to its first co_await, inside the call that made it.
// A wait counts down in game seconds (scaled delta) from the NEXT frame on and
// the routine resumes in the routine phase of the frame in which the wait
// reaches zero (after every frame step, before every late frame step). A
// routine ends when its body returns, when it is stopped, or when the behaviour
// that started it is destroyed; a routine of an inactive or disabled behaviour
// neither counts down nor resumes.

#include <coroutine>
#include <exception>
#include <utility>

class Routine {
public:
    struct promise_type {
        double waitRemaining = 0.0;
        bool freshWait = false;  // the wait began during this frame

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    Handle Release() { return std::exchange(handle, {}); }
    bool Done() const { return !handle || handle.done(); }

private:
    Handle handle;
};

// co_await Wait(seconds): resume after that many game seconds (0 = next frame).
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitRemaining = seconds;
        h.promise().freshWait = true;
    }
    void await_resume() const noexcept {}
};
