#pragma once
// The desktop's keys and pad buttons that work the screens (NavigationInput):
// keys by position (scancodes, like the movement keys), the game controller's
// d-pad, A, B and Start as SDL reports them.

#include <SDL.h>

#include "platform/input/NavigationInput.h"

class SdlNavigation {
public:
    // Takes a key-down or controller-button-down event that works a screen;
    // returns whether it did (the event may also be movement: a caller still
    // hands WASD and the arrows to the movement axes).
    bool HandleEvent(const SDL_Event& event);
    void Fill(NavigationPresses& out) { presses.Fill(out); }
    void Clear() { presses.Clear(); }

    static bool ActionOfScancode(SDL_Scancode code, NavigationInput::Action& out);
    static bool ActionOfControllerButton(Uint8 button, NavigationInput::Action& out);

private:
    NavigationInput presses;
};
