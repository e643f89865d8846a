#pragma once
// How a host turns the real time since the last frame into scene steps (the
// desktop window and the web page both cut their frames this way).
//
// The clock never takes more than Clock::MaxHostDelta (1/3 s) in one frame,
// but one step of 1/3 s is still far enough for a seed to jump clean over a
// beetle or a spit to jump over the hero (both move more than a body's width
// in it). So a long frame (a slow machine, a window being dragged, a debugger
// stopped on a breakpoint, a browser tab that stalled on a busy phone) is capped at that same 1/3 s and then cut into
// equal steps of at most MaxStep, each a whole frame of the game: every hit
// test sees every position in between, nothing passes through anything.
//
// The player's input of that frame is handed to the first step only; the
// steps after it see what is still held (buttons and fingers that are down,
// the movement axes) without the presses and releases, so a click clicks
// once and a tap is not repeated.
//
// No window system here, so the rule is tested without a window.

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/InputSnapshot.h"

class FrameSteps {
public:
    // 30 steps a second: at the game's fastest (a seed at full speed) one
    // step moves less than a body's width.
    static constexpr float MaxStep = 1.0f / 30.0f;
    static constexpr float MaxTotal = Clock::MaxHostDelta;

    struct Plan {
        int count = 1;
        float step = 0.0f;
    };

    // `elapsed` real seconds as `count` steps of `step` seconds. A negative or
    // not-a-number elapsed time is one step of zero (the frame is drawn,
    // nothing moves); anything past MaxTotal counts as MaxTotal.
    static Plan For(float elapsed) {
        if (!(elapsed > 0.0f)) return {1, 0.0f};
        float total = std::min(elapsed, MaxTotal);
        int count = static_cast<int>(std::ceil(total / MaxStep - 1e-4f));
        count = std::max(count, 1);
        return {count, total / static_cast<float>(count)};
    }

    // Runs the plan: `step(seconds, snapshot)` once per step, the frame's
    // whole input for the first and only what is still held for the rest.
    // Returns the number of steps taken.
    template <class StepFunction>
    static int Play(Plan plan, InputSnapshot& snapshot, StepFunction&& step) {
        for (int i = 0; i < plan.count; ++i) {
            if (i == 1) KeepHeldOnly(snapshot);
            step(plan.step, static_cast<const InputSnapshot&>(snapshot));
        }
        return plan.count;
    }

    // The snapshot for the steps after the first: held state, no edges.
    static void KeepHeldOnly(InputSnapshot& snapshot) {
        snapshot.mouseDown = false;
        snapshot.mouseUp = false;
        snapshot.navigation = {};
        std::erase_if(snapshot.touches, [](const Touch& t) {
            return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        });
        for (Touch& t : snapshot.touches) t.phase = TouchPhase::Stationary;
    }
};
