#pragma once
// What the player is doing this frame, filled by the host once per frame and
// read by the game (joystick, hero, widget dispatch). Positions are screen
// pixels from the BOTTOM-LEFT corner. Touches are never echoed as mouse events.

#include <vector>

#include "platform/core/Math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
};

// Screen navigation pressed this frame, by key or pad: Up/Down/Left/Right from
// the arrow keys, WASD and the d-pad; confirm from Enter, Space and the pad's A;
// back from Escape and B; pause from P and Start. Edges only: a held key
// presses once (the movement axes still carry what is held).
struct NavigationPresses {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool confirm = false;
    bool back = false;
    bool pause = false;

    bool Any() const { return up || down || left || right || confirm || back || pause; }
};

struct InputSnapshot {
    std::vector<Touch> touches;

    // Primary mouse button.
    bool mouseDown = false;  // went down this frame
    bool mouseHeld = false;  // is down now
    bool mouseUp = false;    // went up this frame
    Vec2 mousePosition{};
    bool mousePresent = false;  // a pointer exists at all (false on a phone)

    // Raw movement axes in -1..1: WASD and the arrow keys; a gamepad's left
    // stick and d-pad feed the same pair.
    float axisHorizontal = 0.0f;
    float axisVertical = 0.0f;
    // The axes this frame come from a game pad's stick or d-pad (for what the
    // screens tell the player to press).
    bool padMoves = false;

    NavigationPresses navigation;

    int screenWidth = 1280;
    int screenHeight = 720;
};
