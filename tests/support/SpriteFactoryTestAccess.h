#pragma once
// Reaches the sprite factory's private cache and painters, as its own recipes
// do, for the art tests (the factory names this struct its friend).

#include <functional>
#include <string>

#include "Scripts/SpriteFactory.h"
#include "platform/image/Texture.h"

struct SpriteFactoryTestAccess {
    static SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make) {
        return SpriteFactory::Cached(key, make);
    }
    static void Clear(Texture& tex) { SpriteFactory::Clear(tex); }
    static void DrawCircle(Texture& tex, Vec2 c, float r, Rgba fill, Rgba rim) {
        SpriteFactory::DrawCircle(tex, c, r, fill, rim);
    }
    static void DrawEllipse(Texture& tex, Vec2 c, float rx, float ry, float rot, Rgba fill) {
        SpriteFactory::DrawEllipse(tex, c, rx, ry, rot, fill);
    }
};
