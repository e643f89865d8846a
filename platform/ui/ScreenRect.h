#pragma once
// A rectangle in screen pixels, x right and y up from the bottom-left corner.

#include "platform/core/Math.h"

struct ScreenRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    Vec2 Size() const { return {Width(), Height()}; }
    Vec2 Center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    // Edges count as inside on the left and bottom only, so a pointer on the
    // seam between two neighbouring widgets belongs to exactly one of them.
    bool Contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    bool operator==(const ScreenRect&) const = default;
};

// Pixels kept clear along each edge of the screen (a notch, rounded corners,
// a home-indicator bar), y up as everywhere on screen: `bottom` is the lowest edge.
struct ScreenInsets {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    bool operator==(const ScreenInsets&) const = default;
};
