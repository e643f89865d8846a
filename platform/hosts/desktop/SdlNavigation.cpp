/*
 * Translates SDL key and controller button presses into screen actions and collects them in
 * `presses` until they are read out or cleared. HandleEvent picks a lookup by event type, and the
 * two static lookups map a scancode or a button to its action. Releases are not taken, so what
 * reaches `presses` is a press and not a held state.
 */
#include "platform/hosts/desktop/SdlNavigation.h"

using Action = NavigationInput::Action;

// `out` is written only when the result is true, so callers must check that before using it. The
// button lookup below works the same way.
bool SdlNavigation::ActionOfScancode(SDL_Scancode code, Action& out) {
    switch (code) {
        case SDL_SCANCODE_UP: case SDL_SCANCODE_W: out = Action::Up; return true;
        case SDL_SCANCODE_DOWN: case SDL_SCANCODE_S: out = Action::Down; return true;
        case SDL_SCANCODE_LEFT: case SDL_SCANCODE_A: out = Action::Left; return true;
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_D: out = Action::Right; return true;
        // Three keys share one action, so what `presses` receives no longer tells Space from
        // Enter.
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_SPACE: out = Action::Confirm; return true;
        case SDL_SCANCODE_ESCAPE: out = Action::Back; return true;
        case SDL_SCANCODE_P: out = Action::Pause; return true;
        default: return false;
    }
}

bool SdlNavigation::ActionOfControllerButton(Uint8 button, Action& out) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = Action::Up; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = Action::Down; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = Action::Left; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = Action::Right; return true;
        case SDL_CONTROLLER_BUTTON_A: out = Action::Confirm; return true;
        case SDL_CONTROLLER_BUTTON_B: out = Action::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: out = Action::Pause; return true;
        default: return false;
    }
}

bool SdlNavigation::HandleEvent(const SDL_Event& e) {
    Action action{};
    if (e.type == SDL_KEYDOWN) {
        // Alt+Enter is the window's fullscreen key, not a confirm.
        if ((e.key.keysym.mod & KMOD_ALT) != 0) return false;
        if (!ActionOfScancode(e.key.keysym.scancode, action)) return false;
        // The repeat flag goes along so that a key held down can be told from a fresh press. The
        // event is reported as taken either way.
        presses.Press(action, e.key.repeat != 0);
        return true;
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        if (!ActionOfControllerButton(e.cbutton.button, action)) return false;
        // SDL sends no repeats for controller buttons, so there is no flag to pass.
        presses.Press(action);
        return true;
    }
    return false;
}
