#pragma once
// A sprite: a texture, the rectangle of it that is shown (pixels), a pivot as a
// fraction of that rectangle and a pixels-per-unit scale. Its world size is
// rect size / pixelsPerUnit, placed so the pivot sits on the object's position.
//
// Sprites are shared (many renderers show one) and owned through shared_ptr by
// whoever made them (the sprite cache). Destroy() marks a sprite as gone: a
// destroyed sprite draws nothing and the cache paints a new one on request.

#include <memory>

#include "platform/core/Math.h"
#include "platform/image/Texture.h"

struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class Sprite {
public:
    Sprite(std::shared_ptr<Texture> texture_, PixelRect rect_, Vec2 pivot_, float pixelsPerUnit_)
        : texture(std::move(texture_)), rect(rect_), pivot(pivot_), pixelsPerUnit(pixelsPerUnit_) {}

    const std::shared_ptr<Texture>& GetTexture() const { return texture; }
    Texture* TexturePtr() const { return texture.get(); }
    PixelRect Rect() const { return rect; }
    Vec2 Pivot() const { return pivot; }
    float PixelsPerUnit() const { return pixelsPerUnit; }
    // Size in world units.
    Vec2 WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

    void Destroy() { destroyed = true; }
    bool IsDestroyed() const { return destroyed; }

private:
    std::shared_ptr<Texture> texture;
    PixelRect rect;
    Vec2 pivot;
    float pixelsPerUnit;
    bool destroyed = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

// "Present": set and not destroyed.
inline bool IsPresent(const SpritePtr& s) { return s && !s->IsDestroyed(); }
