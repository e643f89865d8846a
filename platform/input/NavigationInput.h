#pragma once
// The presses that work the screens by key and pad (InputSnapshot::navigation),
// gathered as a host sees them and handed over once per frame. Both hosts
// share the rules; each only says which of its keys and buttons went down:
//   arrow keys, WASD, a pad's d-pad     -> up / down / left / right
//   Enter, Space, a pad's A (bottom)    -> confirm
//   Escape, a pad's B (right)           -> back
//   P, a pad's Start                    -> pause
// A key held down presses once; an auto-repeated direction presses again (so
// holding Down walks a list), other repeats do not.

#include <cstdint>
#include <string_view>

#include "platform/core/InputSnapshot.h"

class NavigationInput {
public:
    enum class Action { Up, Down, Left, Right, Confirm, Back, Pause };

    // A key or button went down (`repeat`: the system's auto-repeat).
    void Press(Action action, bool repeat = false);

    // The web page's keys, by position (KeyboardEvent.code): false for a key
    // that works no screen.
    static bool ActionOfKeyCode(std::string_view code, Action& out);

    // The pad's buttons held now, in the standard gamepad layout (bit i is
    // button i: 0 A, 1 B, 9 Start, 12..15 d-pad up, down, left, right); a
    // button that was up at the last call and is down now presses.
    void SetPadButtons(std::uint32_t held);
    static constexpr std::uint32_t PadA = 1u << 0;
    static constexpr std::uint32_t PadB = 1u << 1;
    static constexpr std::uint32_t PadStart = 1u << 9;
    static constexpr std::uint32_t PadUp = 1u << 12;
    static constexpr std::uint32_t PadDown = 1u << 13;
    static constexpr std::uint32_t PadLeft = 1u << 14;
    static constexpr std::uint32_t PadRight = 1u << 15;

    // This frame's presses, in place of whatever `out` held (a host that keeps
    // one snapshot from frame to frame must not hand last frame's press over
    // again), then forgotten.
    void Fill(NavigationPresses& out);
    // Drops what was pressed and not yet handed over (the player went away).
    void Clear() { pending = {}; }

private:
    NavigationPresses pending;
    std::uint32_t padHeld = 0;
};
