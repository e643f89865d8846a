#pragma once
// Dark outlines for sprites that must stand out from the ground: for each
// sprite, a silhouette of its picture grown by a thickness (white, its
// coverage as alpha, so a tint gives the outline's colour), drawn just behind
// the sprite over a rectangle grown by the same margin. The sprite's own
// picture is never touched.
//
// Silhouettes are made on first use and kept while their sprite lives; the
// textures are small and the texture packer puts them on the sprites' page,
// so outlines cost quads, not draw calls.

#include <memory>
#include <vector>

#include "platform/image/Sprite.h"
#include "platform/image/Texture.h"

class OutlineCache {
public:
    struct Silhouette {
        Texture* texture = nullptr;
        float margin = 0.0f;  // world units the picture grew by on each side
    };

    // The silhouette of `sprite` grown by `thickness` world units; none for a
    // sprite without pixels.
    Silhouette For(const SpritePtr& sprite, float thickness);
    std::size_t Size() const { return entries.size(); }

    // The grown coverage of `source`'s rectangle: every texel within `radius`
    // texels of a covered one is covered, with a soft last texel.
    static std::unique_ptr<Texture> Grow(const Texture& source, PixelRect rect, int radius);

private:
    struct Entry {
        const Sprite* key = nullptr;
        std::weak_ptr<Sprite> sprite;
        std::uint32_t version = 0;
        float thickness = 0.0f;
        Silhouette silhouette;
    };
    // A dozen pictures at most (the hero, his sprout, four enemies, seeds of a
    // few tints, spit): a list is smaller and as quick as a map.
    std::vector<Entry> entries;
    // Silhouettes stay alive for the process: the packer keys pages by a
    // texture's address, which a freed one could hand to a new one.
    std::vector<std::unique_ptr<Texture>> textures;
};
