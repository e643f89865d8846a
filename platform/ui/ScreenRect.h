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
