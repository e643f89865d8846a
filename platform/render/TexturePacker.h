#pragma once
// Packs the game's many small sprite textures into a few large pages, so that
// sprites with different pictures still share one GL texture and draw in one
// call. Pure CPU: a page is an ordinary Texture that the renderer uploads like
// any other, committed whenever a picture is added or repainted.
//
// Packed: clamped textures up to MaxSourceSide on each side (characters,
// seeds, flowers, solids, UI panels). Not packed, and drawn from their own
// texture: repeating ones (the floor's UVs run past 1), big ones and alpha-only
// ones (the glyph atlas pages, which are atlases already, one byte a texel). Pages are split by filter mode, so
// a nearest-filtered picture never gets smoothed.
//
// Each picture is copied with a border of Padding texels that repeat its edge
// texels, so bilinear filtering at its rim samples itself, as a clamped
// texture would, and never a neighbour.
//
// Entries are keyed by the texture's address and checked against its size and
// version, so a repainted picture is copied again in place. Entries are never
// removed: the game's sprite textures live for the whole process.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/image/Texture.h"
#include "platform/render/DrawList.h"

class TexturePacker {
public:
    // Every picture the game paints, each with its padding, covers about
    // 300 000 texels; a 1024 x 512 page (2 MiB here and 2 MiB more in the GL
    // driver) holds them all with room to spare, where a square 1024 page
    // would leave half of its 4 MiB + 4 MiB empty.
    static constexpr int PageWidth = 1024;
    static constexpr int PageHeight = 512;
    static constexpr int MaxSourceSide = 256;
    static constexpr int Padding = 2;

    // Where to sample `source`: `texture` and the map from the source's UVs
    // to that texture's (u' = u * scale.x + offset.x; likewise v).
    struct Placement {
        Texture* texture = nullptr;
        Vec2 scale{1.0f, 1.0f};
        Vec2 offset{0.0f, 0.0f};

        UvRect Map(UvRect uv) const {
            return {uv.u0 * scale.x + offset.x, uv.v0 * scale.y + offset.y, uv.u1 * scale.x + offset.x,
                    uv.v1 * scale.y + offset.y};
        }
    };

    Placement Resolve(Texture& source);

    std::size_t PageCount() const { return pages.size(); }
    std::size_t PackedCount() const { return entries.size(); }

private:
    struct Entry {
        int page = -1;  // -1: drawn from its own texture
        int x = 0, y = 0;
        int width = 0, height = 0;
        std::uint32_t version = 0;
    };
    struct Page {
        std::unique_ptr<Texture> texture;
        FilterMode filter = FilterMode::Unset;
        int shelfY = 0;       // bottom of the open shelf
        int shelfHeight = 0;  // its height so far
        int shelfX = 0;       // next free column on it
    };

    bool Allocate(FilterMode filter, int w, int h, int& page, int& x, int& y);
    void Copy(const Texture& source, const Entry& e);

    std::vector<Page> pages;
    std::unordered_map<const Texture*, Entry> entries;
};
