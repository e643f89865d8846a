/*
 * Gathers key and pad presses into one pending set of flags until the host collects them for a
 * frame. Key codes are looked up in a table and the resulting action goes to Press, while pad
 * state is compared with the previous call and calls Press itself. Since each action is one flag,
 * pressing it twice before Fill counts once.
 */
#include "platform/input/NavigationInput.h"

namespace {

bool IsDirection(NavigationInput::Action a) {
    using A = NavigationInput::Action;
    return a == A::Up || a == A::Down || a == A::Left || a == A::Right;
}

struct KeyName {
    std::string_view code;
    NavigationInput::Action action;
};
constexpr KeyName Keys[] = {
    {"ArrowUp", NavigationInput::Action::Up},       {"KeyW", NavigationInput::Action::Up},
    {"ArrowDown", NavigationInput::Action::Down},   {"KeyS", NavigationInput::Action::Down},
    {"ArrowLeft", NavigationInput::Action::Left},   {"KeyA", NavigationInput::Action::Left},
    {"ArrowRight", NavigationInput::Action::Right}, {"KeyD", NavigationInput::Action::Right},
    {"Enter", NavigationInput::Action::Confirm},    {"NumpadEnter", NavigationInput::Action::Confirm},
    {"Space", NavigationInput::Action::Confirm},    {"Escape", NavigationInput::Action::Back},
    {"KeyP", NavigationInput::Action::Pause},
};

struct PadButton {
    std::uint32_t bit;
    NavigationInput::Action action;
};
constexpr PadButton PadButtons[] = {
    {NavigationInput::PadA, NavigationInput::Action::Confirm},  {NavigationInput::PadB, NavigationInput::Action::Back},
    {NavigationInput::PadStart, NavigationInput::Action::Pause}, {NavigationInput::PadUp, NavigationInput::Action::Up},
    {NavigationInput::PadDown, NavigationInput::Action::Down},  {NavigationInput::PadLeft, NavigationInput::Action::Left},
    {NavigationInput::PadRight, NavigationInput::Action::Right},
};

}  // namespace

void NavigationInput::Press(Action action, bool repeat) {
    // Holding Enter must not confirm again and again, while a held arrow keeps moving.
    if (repeat && !IsDirection(action)) return;
    switch (action) {
        case Action::Up: pending.up = true; break;
        case Action::Down: pending.down = true; break;
        case Action::Left: pending.left = true; break;
        case Action::Right: pending.right = true; break;
        case Action::Confirm: pending.confirm = true; break;
        case Action::Back: pending.back = true; break;
        case Action::Pause: pending.pause = true; break;
    }
}

// The match is exact and case-sensitive; when nothing matches, `out` is left untouched.
bool NavigationInput::ActionOfKeyCode(std::string_view code, Action& out) {
    for (const KeyName& k : Keys) {
        if (k.code == code) {
            out = k.action;
            return true;
        }
    }
    return false;
}

void NavigationInput::SetPadButtons(std::uint32_t held) {
    // Keeps only bits that went from up to down: with PadA held before (0x0001) and PadA plus
    // PadUp now (0x1001), 0x1000 remains and only Up is pressed.
    const std::uint32_t pressed = held & ~padHeld;
    // Stored even when nothing was pressed, so a released button can press again later.
    padHeld = held;
    for (const PadButton& b : PadButtons)
        if ((pressed & b.bit) != 0) Press(b.action);
}

void NavigationInput::Fill(NavigationPresses& out) {
    // Emptying `pending` leaves padHeld alone, so a button still held does not press again next
    // frame.
    out = pending;
    pending = {};
}
