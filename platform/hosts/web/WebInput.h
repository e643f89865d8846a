#pragma once
// The page's input, gathered from the browser's events (emscripten/html5.h) and
// handed to the scene as one InputSnapshot per frame.
//
// Touches come from the canvas's touch events and are consumed there (the
// browser then neither scrolls, zooms nor synthesises mouse events from them,
// so a finger never doubles as the mouse). The mouse is the canvas's mouse
// events, released over the whole window so a drag that leaves the canvas still
// ends. Keys (WASD, arrows, by key position) and a gamepad's d-pad and left
// stick feed the two movement axes; keys win over the pad's whole pair
// (MoveAxes, shared with the desktop). The same keys and the pad's d-pad, A,
// B and Start also work the screens (NavigationInput).
//
// Per frame each finger reports one phase (TouchPhases); the mouse button
// reports one edge (MouseEdges), so a click shorter than a frame is a press
// this frame and a release the next. Both are the desktop's rules too. A
// touch's identifier goes to TouchPhases as the finger (device 0), which
// numbers fingers for the game as on every host.
//
// Positions are canvas pixels from the bottom-left, whatever the page's CSS
// size and the device's pixel ratio.

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/InputSnapshot.h"
#include "platform/input/MouseEdges.h"
#include "platform/input/MoveAxes.h"
#include "platform/input/NavigationInput.h"
#include "platform/input/TouchPhases.h"

class WebInput {
public:
    // Registers every callback; the canvas is found by CSS selector.
    explicit WebInput(const char* canvasSelector);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's backing-store size and how many of its pixels make one CSS
    // pixel, so event coordinates land on the right pixel.
    void SetCanvasGeometry(int pixelWidth, int pixelHeight, double pixelsPerCssPixel);

    // This frame's snapshot: touches with their phases, the mouse edges, axes.
    void BuildSnapshot(InputSnapshot& out);

    // The page lost the player's attention (hidden tab, blur, turned phone):
    // every finger is cancelled, the mouse button let go away from every widget
    // (so a press on PLAY cut short is no click) and every key released,
    // delivered with the next snapshot. While ignored, further presses are
    // dropped, so a finger still resting on the glass after coming back starts
    // nothing.
    void ReleaseAll();
    void Ignore(bool ignore) { ignoring = ignore; }

    // A fresh tap, click or confirm key since the last call.
    bool TakeWakeGesture();

    // A pad is plugged in (the page was told so); pads are read only then.
    static bool PadConnected();

private:
    static int OnTouch(int eventType, const struct EmscriptenTouchEvent* event, void* user);
    static int OnMouse(int eventType, const struct EmscriptenMouseEvent* event, void* user);
    static int OnKey(int eventType, const struct EmscriptenKeyboardEvent* event, void* user);

    Vec2 ToCanvas(double clientX, double clientY) const;
    // The pads' d-pads and sticks, and (buttons) every pad's buttons held now.
    void ReadGamepad(Vec2& dpad, Vec2& stick, std::uint32_t& buttons) const;

    const char* canvas;
    int width = 1;
    int height = 1;
    double scale = 1.0;
    bool ignoring = false;

    TouchPhases touches;
    MouseEdges mouse;
    MoveAxes moveAxes;
    NavigationInput navigation;  // Escape, P, Enter, arrows; the pad's A, B, Start, d-pad
    bool wakeGesture = false;
};
