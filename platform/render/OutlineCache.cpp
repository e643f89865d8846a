/*
 * Builds the white, alpha-only silhouettes that are drawn behind sprites as outlines. For checks
 * its list of entries for one that still fits the sprite, and otherwise has Grow make a new
 * texture, stores it in textures and records it in an entry. Callers get a plain pointer to a
 * texture the cache owns.
 */
#include "platform/render/OutlineCache.h"

#include <algorithm>
#include <cmath>

// Each output texel takes the highest weighted alpha found in a disc around it. The rectangle must
// lie inside the source, as alphaAt checks no bounds.
std::unique_ptr<Texture> OutlineCache::Grow(const Texture& source, PixelRect rect, int radius) {
    const int x0 = static_cast<int>(rect.x), y0 = static_cast<int>(rect.y);
    const int w = static_cast<int>(rect.width), h = static_cast<int>(rect.height);
    const int ow = w + 2 * radius, oh = h + 2 * radius;
    auto out = std::make_unique<Texture>(ow, oh);
    // The source's alpha bytes, read in place.
    const std::uint8_t* src = source.Data();
    // Alpha is read as the last byte of a texel, so one-byte and four-byte formats both work.
    const int bpp = source.BytesPerPixel(), stride = source.Width();
    auto alphaAt = [&](int x, int y) {
        return static_cast<float>(src[(static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(stride) +
                                       static_cast<std::size_t>(x0 + x)) * static_cast<std::size_t>(bpp) + static_cast<std::size_t>(bpp - 1)]) *
               (1.0f / 255.0f);
    };
    // The offsets of a disc, its rim texels weighted by how far in they reach.
    struct Offset {
        int dx, dy;
        float weight;
    };
    // Nearest first (inside the picture the first few already find full
    // cover), made in order of squared distance rather than sorted.
    std::vector<Offset> disc;
    const float r = static_cast<float>(radius);
    const int reach = radius + 1;
    for (int d2 = 0; d2 < reach * reach; ++d2)
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                if (dx * dx + dy * dy != d2) continue;
                const float d = std::sqrt(static_cast<float>(d2));
                // Offsets up to the radius weigh 1 and the weight then falls to 0 one texel
                // further out. With radius 2, (0,2) weighs 1, (1,2) at distance 2.24 weighs 0.76
                // and (2,2) at 2.83 weighs 0.17.
                if (d < r + 1.0f) disc.push_back({dx, dy, Clamp01(r + 1.0f - d)});
            }
    std::uint8_t* px = out->MutableData();
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            float a = 0.0f;
            for (const Offset& o : disc) {
                const int sx = x - radius + o.dx, sy = y - radius + o.dy;
                // The output is wider than the rectangle by the radius on each side, so samples
                // near its border fall outside and count as empty. This also keeps neighbouring
                // pictures on a shared sheet out of the outline.
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                a = std::max(a, alphaAt(sx, sy) * o.weight);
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
    Entry* found = nullptr;
    for (Entry& e : entries)
        if (e.key == sprite.get()) found = &e;
    // The address alone isn't enough: a new sprite may reuse a dead one's, and then the expired
    // weak pointer locks to null and the entry is rebuilt.
    if (found != nullptr && found->sprite.lock() == sprite && found->version == tex.Version() &&
        found->thickness == thickness)
        return found->silhouette;

    const PixelRect rect = sprite->Rect();
    if (rect.width < 1.0f || rect.height < 1.0f) return {};
    // Rounded up to whole texels, from 1 to 32. The margin comes from this radius, not from the
    // thickness: 0.05 units at 58 pixels a unit is 2.9, so 3 texels and a margin of about 0.052.
    const int radius = std::clamp(static_cast<int>(std::ceil(thickness * sprite->PixelsPerUnit())), 1, 32);
    textures.push_back(Grow(tex, rect, radius));
    Entry e;
    e.key = sprite.get();
    e.sprite = sprite;
    e.version = tex.Version();
    e.thickness = thickness;
    e.silhouette = {textures.back().get(), static_cast<float>(radius) / sprite->PixelsPerUnit()};
    if (found != nullptr)
        *found = e;
    else
        entries.push_back(e);
    return e.silhouette;
}
