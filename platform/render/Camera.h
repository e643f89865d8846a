#pragma once
// An orthographic camera. orthographicSize is half the view height in world
// units; the view width follows the screen's aspect ratio. The world is cleared
// to backgroundColor before sprites are drawn.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class Camera : public Behaviour {
public:
    float orthographicSize = 5.0f;
    Rgba backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Half the view width for a screen of this aspect (width / height).
    float HalfWidth(float aspect) const { return orthographicSize * aspect; }
    // World point (z ignored) to screen pixels from the bottom-left.
    Vec2 WorldToScreen(Vec3 world, int screenWidth, int screenHeight) const;
    Vec3 ScreenToWorld(Vec2 screen, int screenWidth, int screenHeight) const;
};
