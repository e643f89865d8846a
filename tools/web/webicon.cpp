// webicon: paints the home-screen icons of the web page from the hero's own
// sprite, so the icon a player adds to a phone's home screen is the sprout
// knight as the game draws him.
//
//   webicon <output-folder>
//
// Writes icon-192.png, icon-512.png (web-app manifest, "any maskable": the hero
// stays inside the central safe circle) and icon-180.png (iOS home screen).
// The hero is enlarged by the largest whole factor that keeps him inside the
// safe zone (nearest pixel, so the pixel art stays crisp), standing on a patch
// of grass under the game's sky.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Scripts/SpriteFactory.h"
#include "platform/image/PngWriter.h"

namespace {

// Maskable icons may be cut to a circle of 80% of their width.
constexpr float SafeZone = 0.8f * 0.7071f;
constexpr float GrassLine = 0.26f;  // share of the icon below the horizon

struct Pixel {
    std::uint8_t r, g, b, a;
};

Pixel ToPixel(Rgba c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255}; }

// Draws the icon bottom-up (as Texture and PngWriter count rows).
std::vector<std::uint8_t> PaintIcon(const Sprite& hero, int size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    const Pixel sky = ToPixel(SpriteFactory::SkyBlue);
    const Pixel grass = ToPixel(SpriteFactory::GrassGreen);
    const Pixel grassDark = ToPixel(SpriteFactory::GrassDark);
    const int horizon = static_cast<int>(std::lround(size * GrassLine));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Pixel p = y >= horizon ? sky : (((x / std::max(1, size / 16)) + (y / std::max(1, size / 16))) % 2 ? grass : grassDark);
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            o[0] = p.r;
            o[1] = p.g;
            o[2] = p.b;
            o[3] = 255;
        }
    }

    // Only the painted part of the sprite counts: its transparent margin would
    // shrink the hero on the icon.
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
    if (maxX < minX || maxY < minY) return out;
    int w = maxX - minX + 1;
    int h = maxY - minY + 1;
    int scale = std::max(1, static_cast<int>(std::floor(size * SafeZone / std::max(w, h))));
    int left = (size - w * scale) / 2;
    // Feet a little below the horizon, so he stands on the grass, and the whole
    // of him inside the safe zone.
    int bottom = std::max(horizon - scale * 2, (size - h * scale) / 2 - size / 10);
    bottom = std::clamp(bottom, 0, std::max(0, size - h * scale));
    for (int y = 0; y < h * scale; ++y) {
        for (int x = 0; x < w * scale; ++x) {
            Rgba c = tex.GetPixel(minX + x / scale, minY + y / scale);
            int ox = left + x;
            int oy = bottom + y;
            if (ox < 0 || oy < 0 || ox >= size || oy >= size || c.a <= 0.0f) continue;
            std::uint8_t* o = &out[(static_cast<std::size_t>(oy) * size + ox) * 4];
            // Straight alpha over an opaque background.
            o[0] = ToByte(c.r * c.a + o[0] / 255.0f * (1.0f - c.a));
            o[1] = ToByte(c.g * c.a + o[1] / 255.0f * (1.0f - c.a));
            o[2] = ToByte(c.b * c.a + o[2] / 255.0f * (1.0f - c.a));
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: webicon <output-folder>\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    SpritePtr hero = SpriteFactory::PlayerSprite();
    if (!IsPresent(hero) || !hero->GetTexture()) {
        std::fprintf(stderr, "webicon: the hero sprite could not be painted\n");
        return 1;
    }
    for (int size : {180, 192, 512}) {
        std::vector<std::uint8_t> pixels = PaintIcon(*hero, size);
        std::string path = (folder / ("icon-" + std::to_string(size) + ".png")).string();
        if (!PngWriter::Write(path, size, size, pixels.data())) {
            std::fprintf(stderr, "webicon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
