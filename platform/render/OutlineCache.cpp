#include "platform/render/OutlineCache.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<Texture> OutlineCache::Grow(const Texture& source, PixelRect rect, int radius) {
    const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
    const int ow = w + 2 * radius, oh = h + 2 * radius;
    auto out = std::make_unique<Texture>(ow, oh);
    std::vector<float> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y * w + x)] = source.GetPixel(x0 + x, y0 + y).a;
    // The offsets of a disc, its rim texels weighted by how far in they reach.
    struct Offset {
        int dx, dy;
        float weight;
    };
    std::vector<Offset> disc;
    const float r = static_cast<float>(radius);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (d < r + 1.0f) disc.push_back({dx, dy, Clamp01(r + 1.0f - d)});
        }
    // Nearest first: inside the picture the first few offsets already find full cover.
    std::stable_sort(disc.begin(), disc.end(),
                     [](const Offset& a, const Offset& b) { return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy; });
    std::uint8_t* px = out->MutableData();
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            float a = 0.0f;
            for (const Offset& o : disc) {
                const int sx = x - radius + o.dx, sy = y - radius + o.dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                a = std::max(a, alpha[static_cast<std::size_t>(sy * w + sx)] * o.weight);
                if (a >= 1.0f) break;
            }
            std::uint8_t* p = px + (static_cast<std::size_t>(y) * static_cast<std::size_t>(ow) + static_cast<std::size_t>(x)) * 4u;
            p[0] = p[1] = p[2] = 255;
            p[3] = ToByte(a);
        }
    }
    out->filterMode = source.filterMode;
    out->Commit();
    return out;
}

OutlineCache::Silhouette OutlineCache::For(const SpritePtr& sprite, float thickness) {
    if (!sprite || sprite->TexturePtr() == nullptr || sprite->PixelsPerUnit() <= 0.0f) return {};
    const Texture& tex = *sprite->TexturePtr();
    auto it = entries.find(sprite.get());
    if (it != entries.end() && it->second.sprite.lock() == sprite && it->second.version == tex.Version() &&
        it->second.thickness == thickness)
        return it->second.silhouette;

    const PixelRect rect = sprite->Rect();
    if (rect.width < 1.0f || rect.height < 1.0f) return {};
    const int radius = std::clamp(static_cast<int>(std::ceil(thickness * sprite->PixelsPerUnit())), 1, 32);
    textures.push_back(Grow(tex, rect, radius));
    Entry e;
    e.sprite = sprite;
    e.version = tex.Version();
    e.thickness = thickness;
    e.silhouette = {textures.back().get(), static_cast<float>(radius) / sprite->PixelsPerUnit()};
    entries[sprite.get()] = e;
    return e.silhouette;
}
