#pragma once
// A host's two movement axes: which of the eight movement keys (WASD and
// the arrows, by key position) the player holds, and how the keys, a game
// pad's d-pad and its left stick make one pair of axes.
//
// Held keys are kept from the key events the game itself received, not read
// from the window system's keyboard state, so that the host can let go of
// every one of them when the window (or the browser tab) loses the player's
// attention: a key released while another window had focus never reaches
// us, and the hero must not walk on by himself when the player comes back.
//
// A direction stays held while either of its two keys is (W and Up both
// mean up); opposite directions held together cancel out.
//
// Keys win over the pad, and the d-pad over the stick: whichever source is
// in use first gives the whole pair, so a key press is never bent sideways
// by a stick resting a little off centre. The hero's controller applies the
// same rule between these axes and the on-screen stick.
//
// No window system here: the desktop feeds it from SDL key events, the web
// page from the browser's, and the rules are tested without either.

#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"

class MoveAxes {
public:
    enum class Key : std::uint8_t { W, A, S, D, Up, Left, Down, Right };

    // A source below this on both axes counts as untouched (the same
    // threshold the hero's controller uses for the keyboard).
    static constexpr float InUse = 0.01f;

    void Set(Key key, bool down) {
        auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(key));
        held = down ? static_cast<std::uint8_t>(held | bit) : static_cast<std::uint8_t>(held & ~bit);
    }
    void ReleaseAll() { held = 0; }
    bool AnyHeld() const { return held != 0; }

    // The keys' pair: each axis -1, 0 or 1.
    Vec2 Keys() const {
        float h = (Holds(Key::D) || Holds(Key::Right) ? 1.0f : 0.0f) - (Holds(Key::A) || Holds(Key::Left) ? 1.0f : 0.0f);
        float v = (Holds(Key::W) || Holds(Key::Up) ? 1.0f : 0.0f) - (Holds(Key::S) || Holds(Key::Down) ? 1.0f : 0.0f);
        return {h, v};
    }

    // The first source in use of keys, d-pad, stick, each axis in -1..1.
    static Vec2 Combine(Vec2 keys, Vec2 dpad, Vec2 stick) {
        for (Vec2 source : {keys, dpad, stick})
            if (IsInUse(source)) return {Clamp(source.x, -1.0f, 1.0f), Clamp(source.y, -1.0f, 1.0f)};
        return {0.0f, 0.0f};
    }

private:
    static bool IsInUse(Vec2 v) { return std::fabs(v.x) > InUse || std::fabs(v.y) > InUse; }
    bool Holds(Key key) const { return (held >> static_cast<unsigned>(key)) & 1u; }

    std::uint8_t held = 0;
};
