#pragma once
// Draws a sprite at its object's world placement.
//
// World pass order: every active renderer by sortingOrder (higher on top),
// ties broken by creation order. The sprite's pixels are multiplied by `color`;
// flipX mirrors it horizontally. In Tiled mode the sprite repeats to cover
// `size` world units (the floor), otherwise it is drawn at its own world size
// times the object's scale.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/image/Sprite.h"

enum class SpriteDrawMode { Simple, Tiled };

class SpriteRenderer : public Behaviour {
public:
    SpritePtr sprite;
    int sortingOrder = 0;
    Rgba color = Rgba::White();
    bool flipX = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 size{1.0f, 1.0f};  // world units, used in Tiled mode
};
