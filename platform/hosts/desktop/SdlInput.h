#pragma once
// The desktop's input, gathered from SDL events and handed to the scene as one
// InputSnapshot per frame.
//
// - Mouse: the left button and the pointer. Touch-synthesised mouse events
//   (which == SDL_TOUCH_MOUSEID) are dropped and SDL is asked not to make them
//   (SDL_HINT_TOUCH_MOUSE_EVENTS "0"), so a finger never doubles as the mouse.
// - Touches: SDL finger events, each finger named by its touch device and its
//   finger id (FingerKey) and numbered for the game by TouchPhases (the lowest
//   free number, as on the web page); phases Began / Moved / Stationary (held
//   and not moved this frame) / Ended / Canceled.
// - Axes: WASD and the arrow keys by key position (scancodes, so AZERTY
//   players get the same square of keys), held as this object saw them go
//   down and up, and the first game controller's d-pad and left stick (with a
//   dead zone); keys win over the pad (MoveAxes).
// - Screens: Escape, P, Enter, Space, the arrows and WASD, and the pad's
//   d-pad, A, B and Start, as the snapshot's navigation presses (SdlNavigation).
//
// Each finger and the mouse button report one edge per frame: a press and
// release that arrive between two frames (a quick tap) show as a press this
// frame and the release the next, so the widgets see both. These are the
// rules every host shares (TouchPhases, MouseEdges in platform/input). A
// desktop always has a pointer, so the snapshot's mouse is present from the
// first frame.
//
// Positions: SDL gives window coordinates from the top-left; the snapshot
// wants drawable pixels from the bottom-left, so they are scaled by the
// drawable-to-window ratio (high-DPI) and flipped.

#include <SDL.h>

#include "platform/core/InputSnapshot.h"
#include "platform/hosts/desktop/SdlNavigation.h"
#include "platform/input/MouseEdges.h"
#include "platform/input/MoveAxes.h"
#include "platform/input/TouchPhases.h"

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The window's size in its own coordinates and in drawable pixels.
    void SetGeometry(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Takes an event if it is input; returns whether it was.
    bool HandleEvent(const SDL_Event& event);

    // This frame's snapshot (touch phases, mouse edges, axes, screen size).
    void BuildSnapshot(InputSnapshot& out);

    // The window lost the player's attention: every held finger is cancelled,
    // the mouse button (away from every widget, so nothing clicks) and every
    // movement key released in the next snapshot; queued events are dropped.
    void ReleaseAll();

    // The game controller in use (the first one plugged in), or null.
    SDL_GameController* Controller() const { return controller; }

    // Is this event a press that should wake a paused game (click, tap, key)?
    static bool IsWakeGesture(const SDL_Event& event);

private:
    Vec2 FromWindow(float x, float y) const;
    Vec2 FromNormalized(float x, float y) const;
    void ReadAxes(InputSnapshot& out) const;
    void OpenController(int deviceIndex);

    TouchPhases touches;
    MouseEdges mouse;
    MoveAxes moveAxes;
    SdlNavigation navigation;  // the keys and pad buttons that work the screens
    float scaleX = 1.0f, scaleY = 1.0f;
    int drawableWidth = 1280, drawableHeight = 720;
    int windowHeight = 720;
    SDL_GameController* controller = nullptr;
    SDL_JoystickID controllerId = -1;
};
