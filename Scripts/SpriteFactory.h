#pragma once
// Paints every picture the game shows and keeps it for the rest of the process.
//
// Nothing is loaded from a file: the hero, the enemies, seeds, petals, flowers,
// the floor and the UI's rounded panels are painted pixel by pixel into small
// textures the first time some object asks for them, turned into sprites and
// cached under a text key. A repeated request costs building its key and one
// map lookup. Colours enter keys as their key text (RRGGBBAA, see KeyText).
//
// Texture coordinates: x = 0 is the left column, y = 0 the BOTTOM row, y up.
// Every recipe texture is square and its size equals its pixels-per-unit, so
// each character, seed, petal and flower sprite is one world unit across; scene
// objects size them by scaling. The floor (256 px at 64 px/unit) tiles.
//
// Single-threaded: call only from the game thread. The cache has no lock.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/image/Sprite.h"
#include "platform/image/Texture.h"

class SpriteFactory {
public:
    SpriteFactory() = delete;

    // The game's palette. Every colour is opaque.
    static constexpr Rgba SkyBlue{0.45f, 0.78f, 0.95f, 1.0f};
    static constexpr Rgba GrassGreen{0.42f, 0.80f, 0.38f, 1.0f};
    static constexpr Rgba GrassDark{0.33f, 0.68f, 0.30f, 1.0f};
    static constexpr Rgba SunYellow{1.0f, 0.85f, 0.25f, 1.0f};
    static constexpr Rgba PetalPink{1.0f, 0.62f, 0.78f, 1.0f};
    static constexpr Rgba Cream{1.0f, 0.97f, 0.88f, 1.0f};
    static constexpr Rgba LeafGreen{0.25f, 0.65f, 0.30f, 1.0f};
    static constexpr Rgba WeedPurple{0.62f, 0.45f, 0.85f, 1.0f};
    static constexpr Rgba BeetleRed{0.90f, 0.35f, 0.30f, 1.0f};
    static constexpr Rgba SlimeBlue{0.40f, 0.75f, 0.95f, 1.0f};
    static constexpr Rgba ShroomRed{0.95f, 0.40f, 0.35f, 1.0f};
    static constexpr Rgba SeedBrown{0.55f, 0.38f, 0.22f, 1.0f};
    static constexpr Rgba InkDark{0.16f, 0.18f, 0.16f, 1.0f};

    // Eight upper-case hex digits RRGGBBAA: each channel times 255 in float,
    // rounded half to even, clamped to 0..255. SunYellow gives "FFD940FF".
    static std::string KeyText(Rgba c);
    // The same text written into out[0..7] (no terminator); the hot path of
    // SeedSprite uses it to build its key without a temporary string.
    static void WriteKeyText(Rgba c, char* out);

    // Parameterised shapes. The rim is not part of a blob's key and the corner
    // is not part of a rounded rectangle's key: a later request that differs
    // only there gets the sprite painted for the first one.
    // "blob_<body>_<size>": a shaded disc one world unit across, size x size px.
    static SpritePtr Blob(Rgba body, Rgba rim, int size);
    // "rr_<fill>_<w>x<h>": w x h px at 64 px/unit; corner is a fraction of the
    // shorter side (0 = square corners, 0.5 = the shorter side fully round).
    static SpritePtr RoundedRect(Rgba fill, int w, int h, float corner);
    // "solid_<fill>": an 8 x 8 square at 8 px/unit, one world unit; scale it
    // for bars.
    static SpritePtr Solid(Rgba fill);

    // Recipes. Keys and sizes:
    //   PlayerSprite  "player"        128 px   HelperSprite  "helper"   96 px
    //   WeedSprite    "weed"          128 px   SpitterSprite "spitter" 128 px
    //   BeetleSprite  "beetle"        128 px   BossSprite    "boss"    192 px
    //   SeedSprite    "seed_<tint>"    48 px   PetalSprite   "petal"    48 px
    //   FlowerDeco    "deco_<petal>"   64 px   FloorSprite   "floor"   256 px @ 64
    static SpritePtr PlayerSprite();
    static SpritePtr HelperSprite();
    static SpritePtr WeedSprite();
    static SpritePtr SpitterSprite();
    static SpritePtr BeetleSprite();
    static SpritePtr BossSprite();
    static SpritePtr SeedSprite(Rgba tint);
    static SpritePtr PetalSprite();
    static SpritePtr FlowerDeco(Rgba petal);
    static SpritePtr FloorSprite();

    // Test support: forget every cached sprite (holders keep theirs alive) and
    // zero the paint counter, so suites start from an empty cache.
    static void ResetCacheForTests();
    // How many times a sprite has been painted since start (or the last reset).
    static std::size_t PaintCount();
    // How many keys the cache holds.
    static std::size_t CacheSize();
    // The key a cached sprite is held under, or "" for a sprite the cache does
    // not hold (the simulator's scene dump names pictures by it).
    static std::string KeyOf(const Sprite* sprite);

private:
    friend struct SpriteFactoryTestAccess;

    // The cache lookup: a present, undestroyed sprite under key is returned and
    // make is not called; otherwise make paints one, which replaces the entry.
    static SpritePtr Cached(const std::string& key, const std::function<SpritePtr()>& make);
    // Bilinear, clamped, whole texture, pivot at the centre.
    static SpritePtr MakeSprite(std::shared_ptr<Texture> tex, float pixelsPerUnit);

    // Painters. Pixels are tested at their integer coordinates.
    static void Clear(Texture& tex);
    // Filled disc; when rim differs from fill the band d > 0.86 r is rim.
    // A translucent colour never overwrites an opaque pixel.
    static void DrawCircle(Texture& tex, Vec2 center, float r, Rgba fill, Rgba rim);
    // Filled ellipse, rx along the direction rot (radians, counter-clockwise);
    // always replaces what is there.
    static void DrawEllipse(Texture& tex, Vec2 center, float rx, float ry, float rot, Rgba fill);
};
