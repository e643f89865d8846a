#include "platform/compose/GameIcon.h"

#include <algorithm>
#include <cmath>

#include "Scripts/SpriteFactory.h"

namespace {

// Maskable icons may be cut to a circle of 80 % of their width: the hero's box
// stays inside the square inscribed in it.
constexpr float MaskableZone = 0.8f * 0.7071f;
// On a tile the hero may fill this share of the side.
constexpr float TileZone = 0.68f;
constexpr float TileCornerRadius = 0.18f;  // share of the side
constexpr float GrassLine = 0.26f;         // share of the icon below the horizon

struct Box {
    int x0 = 0, y0 = 0, w = 0, h = 0;
};

// The painted part of the sprite: its transparent margin would shrink the
// hero on the icon.
Box PaintedBox(const Sprite& hero) {
    const Texture& tex = *hero.GetTexture();
    PixelRect rect = hero.Rect();
    int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    int x1 = x0 + static_cast<int>(rect.width), y1 = y0 + static_cast<int>(rect.height);
    int minX = x1, minY = y1, maxX = x0 - 1, maxY = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (tex.GetPixel(x, y).a <= 0.0f) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < minX || maxY < minY) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

void Blend(std::uint8_t* o, Rgba c) {
    // Straight alpha over what is there.
    o[0] = ToByte(c.r * c.a + o[0] / 255.0f * (1.0f - c.a));
    o[1] = ToByte(c.g * c.a + o[1] / 255.0f * (1.0f - c.a));
    o[2] = ToByte(c.b * c.a + o[2] / 255.0f * (1.0f - c.a));
}

// The average of the sprite pixels in [sx0, sx1) x [sy0, sy1), weighted by
// their coverage, as straight alpha.
Rgba Average(const Texture& tex, int sx0, int sy0, int sx1, int sy1) {
    float r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = sy0; y < sy1; ++y) {
        for (int x = sx0; x < sx1; ++x) {
            Rgba c = tex.GetPixel(x, y);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
            ++n;
        }
    }
    if (n == 0 || a <= 0.0f) return {0, 0, 0, 0};
    return {r / a, g / a, b / a, a / static_cast<float>(n)};
}

// How much of pixel (x, y) lies inside the rounded square, from 0 to 1.
float TileCoverage(int x, int y, int size) {
    float radius = TileCornerRadius * static_cast<float>(size);
    float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    float cx = std::clamp(px, radius, static_cast<float>(size) - radius);
    float cy = std::clamp(py, radius, static_cast<float>(size) - radius);
    float d = std::hypot(px - cx, py - cy);
    return std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
}

}  // namespace

GameIcon GameIcon::Paint(int size, IconShape shape) {
    GameIcon icon;
    if (size < 1 || size > MaxSize) return icon;
    SpritePtr hero = SpriteFactory::PlayerSprite();
    if (!IsPresent(hero) || !hero->GetTexture()) return icon;
    icon.size = size;
    icon.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    std::vector<std::uint8_t>& out = icon.rgba;

    auto toPixel = [](Rgba c, std::uint8_t* o, float alpha) {
        o[0] = ToByte(c.r);
        o[1] = ToByte(c.g);
        o[2] = ToByte(c.b);
        o[3] = ToByte(alpha);
    };
    const int horizon = static_cast<int>(std::lround(size * GrassLine));
    const int check = std::max(1, size / 16);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba c = y >= horizon ? SpriteFactory::SkyBlue
                                  : ((x / check + y / check) % 2 ? SpriteFactory::GrassGreen : SpriteFactory::GrassDark);
            float alpha = shape == IconShape::Tile ? TileCoverage(x, y, size) : 1.0f;
            toPixel(c, &out[(static_cast<std::size_t>(y) * size + x) * 4], alpha);
        }
    }

    const Texture& tex = *hero->GetTexture();
    Box box = PaintedBox(*hero);
    if (box.w == 0) return icon;
    const float zone = shape == IconShape::Tile ? TileZone : MaskableZone;
    const int longest = std::max(box.w, box.h);
    const float room = static_cast<float>(size) * zone;
    // Whole enlargement when the hero fits at least once, else a shrink.
    const int scale = static_cast<int>(std::floor(room / static_cast<float>(longest)));
    const float factor = scale >= 1 ? static_cast<float>(scale) : room / static_cast<float>(longest);
    const int drawnW = std::max(1, static_cast<int>(std::floor(box.w * factor)));
    const int drawnH = std::max(1, static_cast<int>(std::floor(box.h * factor)));
    const int left = (size - drawnW) / 2;
    // Feet a little below the horizon, so he stands on the grass, and the whole
    // of him inside the zone.
    int bottom = std::max(horizon - static_cast<int>(std::lround(factor * 2.0f)), (size - drawnH) / 2 - size / 10);
    bottom = std::clamp(bottom, 0, std::max(0, size - drawnH));
    for (int y = 0; y < drawnH; ++y) {
        for (int x = 0; x < drawnW; ++x) {
            Rgba c;
            if (scale >= 1) {
                c = tex.GetPixel(box.x0 + x / scale, box.y0 + y / scale);
            } else {
                int sx0 = static_cast<int>(std::floor(x / factor)), sy0 = static_cast<int>(std::floor(y / factor));
                int sx1 = std::max(sx0 + 1, std::min(box.w, static_cast<int>(std::floor((x + 1) / factor))));
                int sy1 = std::max(sy0 + 1, std::min(box.h, static_cast<int>(std::floor((y + 1) / factor))));
                c = Average(tex, box.x0 + sx0, box.y0 + sy0, box.x0 + sx1, box.y0 + sy1);
            }
            int ox = left + x, oy = bottom + y;
            if (ox < 0 || oy < 0 || ox >= size || oy >= size || c.a <= 0.0f) continue;
            Blend(&out[(static_cast<std::size_t>(oy) * size + ox) * 4], c);
        }
    }
    return icon;
}

std::vector<std::uint8_t> GameIcon::TopDown() const {
    std::vector<std::uint8_t> out(rgba.size());
    const std::size_t row = static_cast<std::size_t>(size) * 4;
    for (int y = 0; y < size; ++y)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    out.begin() + static_cast<std::ptrdiff_t>((size - 1 - y) * row));
    return out;
}
