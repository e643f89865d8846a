// The sprite recipes: the hero, the second sprout, the three enemies, the boss,
// seeds, petals, flower decorations and the floor.
//
// Each recipe is checked three ways: against its shape table, written out here
// a second time and painted with the factory's own painters; at the pixels that
// show whether it reads right (the hero's rim, eyes, the boss's cap band); and
// by a hash of the whole sprite, pinned after the sprite sheet was looked at.
// When a hash changes, the test prints the new value and the first pixel that
// differs from the table, and writes the sprite as a PNG into the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/SeededRandom.h"
#include "Scripts/SpriteFactory.h"
#include "platform/image/PngWriter.h"
#include "platform/image/Texture.h"
#include "support/SpriteFactoryTestAccess.h"


namespace {

using SF = SpriteFactory;
using Access = SpriteFactoryTestAccess;

// The unnamed namespace keeps this type and the helpers after it local, so they do not clash with
// those of the same names in the factory test.
struct Bytes {
    std::uint8_t r, g, b, a;
    bool operator==(const Bytes&) const = default;
};

void PrintTo(const Bytes& b, std::ostream* os) {
    *os << "(" << int(b.r) << ", " << int(b.g) << ", " << int(b.b) << ", " << int(b.a) << ")";
}

Bytes At(const Texture& tex, int x, int y) {
    const std::uint8_t* p = tex.Data() + (static_cast<std::size_t>(y) * tex.Width() + x) * 4u;
    return {p[0], p[1], p[2], p[3]};
}

// Expected colours take the same route through ToByte as in the factory test, so a check names a
// float colour and compares four bytes.
Bytes Stored(Rgba c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

constexpr Bytes Transparent{0, 0, 0, 0};

// FNV-1a: each byte is XORed in first and multiplied afterwards, and the unsigned product wraps at
// 64 bits as the hash intends. The dimensions do not enter the hash, which is why the recipe test
// checks the size separately.
std::uint64_t Fnv1a64(const Texture& tex) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < tex.ByteSize(); ++i) {
        h ^= tex.Data()[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Prints a complete C++ literal, so a new value can be pasted straight into the tables below. The
// text takes 2 + 16 + 3 characters and a terminator, 22 bytes, which fits the buffer.
std::string Hex(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llXull", static_cast<unsigned long long>(v));
    return buf;
}

// ---- The shape tables, written out a second time ---------------------------------

struct Shape {
    enum Kind { Circle, Ellipse } kind;
    Vec2 centre;
    float rx;  // radius of a circle
    // For circles this repeats rx and is not read when the table is painted.
    float ry;
    // Radians, counter-clockwise; ellipses use it and circles leave it at 0.
    float rot;
    Rgba fill;
    Rgba rim;  // circles only; equal to fill for no rim band
};

// Passing the fill as its own rim makes DrawCircle leave out the band.
Shape C(Vec2 c, float r, Rgba fill) { return {Shape::Circle, c, r, r, 0.0f, fill, fill}; }
Shape C(Vec2 c, float r, Rgba fill, Rgba rim) { return {Shape::Circle, c, r, r, 0.0f, fill, rim}; }
Shape E(Vec2 c, float rx, float ry, float rot, Rgba fill) { return {Shape::Ellipse, c, rx, ry, rot, fill, fill}; }

// Computes in double and rounds once to float. The tables are compared pixel by pixel, and a
// centre that differs in its last bit could move a pixel on a shape's edge.
float Cosf(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Sinf(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

constexpr Rgba Leaf{0.35f, 0.78f, 0.35f, 1.0f};
const Rgba& Ink = SF::InkDark;

// In these tables a later shape paints over an earlier one, so the order counts as much as the
// numbers. The face has to follow the body here, or the body would cover it. The two leaves have
// opposite rotations, which makes them lean away from each other.
std::vector<Shape> HeroTable() {
    return {C({64, 52}, 34, SF::LeafGreen, {0.18f, 0.52f, 0.22f, 1}),
            C({64, 92}, 6, SF::LeafGreen),
            E({50, 102}, 16, 8, -0.6f, Leaf),
            E({78, 102}, 16, 8, 0.6f, Leaf),
            C({52, 56}, 5, Ink),
            C({76, 56}, 5, Ink),
            E({64, 42}, 10, 5, 0, Ink),
            C({44, 44}, 6, SF::PetalPink),
            C({84, 44}, 6, SF::PetalPink)};
}

// A smaller sprout on a 96-pixel square. It has the hero's leaves and eyes but no stem, mouth or
// cheeks, and LeafGreen serves as its rim instead of its body.
std::vector<Shape> HelperTable() {
    return {C({48, 40}, 24, {0.55f, 0.85f, 0.45f, 1}, SF::LeafGreen), E({38, 70}, 12, 6, -0.6f, Leaf),
            E({58, 70}, 12, 6, 0.6f, Leaf), C({40, 44}, 4, Ink), C({56, 44}, 4, Ink)};
}

// Eight spikes, an eighth of a turn apart, with the body painted over them. A spike reaches 30 +
// 22 = 52 pixels from the centre and the body covers the inner 30, so the outer part remains
// visible.
std::vector<Shape> WeedTable() {
    std::vector<Shape> s;
    for (int i = 0; i < 8; ++i) {
        // For i = 2 this is a quarter turn, which puts the spike's centre at (64, 88). The same
        // angle rotates the ellipse, so each spike points outwards. Keep the order of the factors,
        // as regrouping float products can change the last bit.
        float a = static_cast<float>(i) * 0.125f * 3.1415927f * 2.0f;
        s.push_back(E({64 + 30 * Cosf(a), 58 + 30 * Sinf(a)}, 22, 9, a, SF::WeedPurple));
    }
    s.push_back(C({64, 58}, 30, {0.52f, 0.36f, 0.75f, 1}, {0.42f, 0.28f, 0.62f, 1}));
    s.push_back(C({52, 62}, 5, Ink));
    s.push_back(C({76, 62}, 5, Ink));
    s.push_back(E({64, 44}, 11, 4, 0, Ink));
    return s;
}

std::vector<Shape> SpitterTable() {
    std::vector<Shape> s;
    for (int i = 0; i < 6; ++i) {
        // The cast comes before the division; with integers i / 6 would be 0 for each of the six
        // petals. The added 0.3 turns the whole ring a little counter-clockwise.
        float a = (static_cast<float>(i) / 6.0f) * 3.1415927f * 2.0f + 0.3f;
        // Petals reach 32 + 18 = 50 pixels out, and the disc of radius 28 painted next hides their
        // inner ends.
        s.push_back(E({64 + 32 * Cosf(a), 62 + 32 * Sinf(a)}, 18, 11, a, SF::PetalPink));
    }
    s.push_back(C({64, 62}, 28, SF::SunYellow, {0.9f, 0.72f, 0.15f, 1}));
    s.push_back(C({53, 66}, 5, Ink));
    s.push_back(C({75, 66}, 5, Ink));
    s.push_back(C({64, 48}, 9, {0.55f, 0.25f, 0.15f, 1}));
    return s;
}

std::vector<Shape> BeetleTable() {
    std::vector<Shape> s;
    for (int i = 0; i < 7; ++i) {
        // The legs fan over an arc instead of a full circle, from -0.4 to 6 * 0.45 - 0.4 = 2.3
        // radians.
        float a = static_cast<float>(i) * 0.45f - 0.4f;
        s.push_back(E({64 + 38 * Cosf(a), 60 + 38 * Sinf(a)}, 16, 6, a, SF::SeedBrown));
    }
    // Painted after the legs, so the shell hides their inner halves; the head and then the eyes go
    // on top of it.
    s.push_back(E({64, 58}, 38, 34, 0, {0.75f, 0.25f, 0.22f, 1}));
    s.push_back(C({64, 92}, 16, {0.7f, 0.28f, 0.24f, 1}));
    s.push_back(C({58, 96}, 4, Ink));
    s.push_back(C({70, 96}, 4, Ink));
    return s;
}

// The darker cap sits 12 pixels higher than the red one and is 6 shorter from its centre. On the
// middle column red starts at 128 - 46 = 82 and the darker tone at 140 - 40 = 100, which leaves
// the red band between them. The spots come after both caps, otherwise they would be covered.
std::vector<Shape> BossTable() {
    return {E({96, 62}, 34, 44, 0, SF::Cream),
            E({96, 128}, 78, 46, 0, SF::ShroomRed),
            E({96, 140}, 78, 40, 0, {0.85f, 0.32f, 0.28f, 1}),
            C({58, 138}, 13, SF::Cream),
            C({128, 148}, 10, SF::Cream),
            C({96, 122}, 8, SF::Cream),
            C({80, 70}, 7, Ink),
            C({112, 70}, 7, Ink),
            E({96, 48}, 16, 6, 0, Ink),
            E({96, 178}, 26, 10, 0, SF::SunYellow)};
}

// The shine is derived from the tint, so a new tint needs no second colour. It follows the body
// because an opaque ellipse replaces whatever lies under it.
std::vector<Shape> SeedTable(Rgba tint) {
    return {E({24, 24}, 11, 15, 0.6f, tint), E({21, 29}, 4, 6, 0.6f, TowardsWhite(tint, 0.5f))};
}

// Two ellipses with the same centre and angle, the lighter and smaller one last, which leaves a
// pink border around it.
std::vector<Shape> PetalTable() {
    return {E({24, 24}, 15, 9, 0.7f, SF::PetalPink), E({24, 24}, 9, 5, 0.7f, TowardsWhite(SF::PetalPink, 0.35f))};
}

std::vector<Shape> DecoTable(Rgba petal) {
    std::vector<Shape> s;
    for (int i = 0; i < 5; ++i) {
        float a = (static_cast<float>(i) / 5.0f) * 3.1415927f * 2.0f;
        // A petal spans from 11 - 9 = 2 to 11 + 9 = 20 pixels from the middle. The heart of radius
        // 8 is painted last and covers the inner ends.
        s.push_back(C({32 + 11 * Cosf(a), 32 + 11 * Sinf(a)}, 9, petal));
    }
    s.push_back(C({32, 32}, 8, SF::SunYellow));
    return s;
}

// Paints a table with the factory's own DrawCircle and DrawEllipse, in table order. The result
// therefore checks a recipe's shapes and their order, not the painters themselves; that is left to
// the pinned hashes.
Texture PaintTable(int size, const std::vector<Shape>& shapes) {
    Texture tex(size, size);
    // The painters leave pixels outside a shape as they were, so the background has to be cleared
    // first.
    Access::Clear(tex);
    for (const Shape& s : shapes) {
        if (s.kind == Shape::Circle)
            Access::DrawCircle(tex, s.centre, s.rx, s.fill, s.rim);
        else
            Access::DrawEllipse(tex, s.centre, s.rx, s.ry, s.rot, s.fill);
    }
    return tex;
}

// ---- The recipes under test ---------------------------------------------------------

constexpr Rgba BurnTint{1.0f, 0.55f, 0.25f, 1.0f};
// 0.55 and 0.85 become the bytes 140 and 217, which gives the 8CD9FFFF in this tint's key.
constexpr Rgba IceTint{0.55f, 0.85f, 1.0f, 1.0f};

struct Recipe {
    // A label for test traces and picture names; the tests here do not look the sprite up by it.
    std::string key;
    // A deferred call, so building the list paints nothing and the sprite is made inside the test,
    // after the cache has been reset.
    std::function<SpritePtr()> request;
    // Side of the square in pixels. The recipe test expects the same number as pixels per unit,
    // which makes each of these sprites one world unit wide.
    int size;
    std::vector<Shape> table;
    std::uint64_t hash;  // FNV-1a 64 of the RGBA bytes, bottom row first
};

std::vector<Recipe> Recipes() {
    return {
        {"player", [] { return SF::PlayerSprite(); }, 128, HeroTable(), 0x75A528154CE9CAEDull},
        {"helper", [] { return SF::HelperSprite(); }, 96, HelperTable(), 0x11060801F8DE9443ull},
        {"weed", [] { return SF::WeedSprite(); }, 128, WeedTable(), 0xB074D6429FA97035ull},
        {"spitter", [] { return SF::SpitterSprite(); }, 128, SpitterTable(), 0xC53EAF54A7E13456ull},
        {"beetle", [] { return SF::BeetleSprite(); }, 128, BeetleTable(), 0x8BC3B05DE5985A1Eull},
        {"boss", [] { return SF::BossSprite(); }, 192, BossTable(), 0x85CBB44CFAB0A4E2ull},
        {"seed_FFD940FF", [] { return SF::SeedSprite(SF::SunYellow); }, 48, SeedTable(SF::SunYellow),
         0x5B326F80B063B94Cull},
        {"seed_FF8C40FF", [] { return SF::SeedSprite(BurnTint); }, 48, SeedTable(BurnTint), 0xF620C382301499DAull},
        {"seed_8CD9FFFF", [] { return SF::SeedSprite(IceTint); }, 48, SeedTable(IceTint), 0x40329FDB40153151ull},
        {"seed_9E73D9FF", [] { return SF::SeedSprite(SF::WeedPurple); }, 48, SeedTable(SF::WeedPurple),
         0x058DCC40A6D7DF28ull},
        {"petal", [] { return SF::PetalSprite(); }, 48, PetalTable(), 0x90048DE5E6AE283Cull},
        {"deco_FF9EC7FF", [] { return SF::FlowerDeco(SF::PetalPink); }, 64, DecoTable(SF::PetalPink),
         0x4D1778349FA68567ull},
        {"deco_FFD940FF", [] { return SF::FlowerDeco(SF::SunYellow); }, 64, DecoTable(SF::SunYellow),
         0x5EA996BB03D006F9ull},
        {"deco_FFF7E0FF", [] { return SF::FlowerDeco(SF::Cream); }, 64, DecoTable(SF::Cream), 0xD6151C62285D39CFull},
        {"deco_73C7F2FF", [] { return SF::FlowerDeco(SF::SkyBlue); }, 64, DecoTable(SF::SkyBlue),
         0xCDC2D6D60D8E941Dull},
    };
}

// The shapes the screens and the arena ask for, pinned the same way.
struct Shaped {
    // There is no shape table here, so a changed hash can be reported just with its new value and
    // the picture.
    std::string key;
    std::function<SpritePtr()> request;
    std::uint64_t hash;
};

std::vector<Shaped> ScreenShapes() {
    // As bytes this is 31, 36, 31 and 166, the 1F241FA6 in the panel keys. Likewise menu has
    // SkyBlue's red, green and blue but alpha 224, so its key ends in E0 instead of FF.
    const Rgba panel{0.12f, 0.14f, 0.12f, 0.65f};
    const Rgba draft{0.1f, 0.16f, 0.1f, 0.72f};
    const Rgba menu{0.45f, 0.78f, 0.95f, 0.88f};
    // The lambdas run after this function has returned, so they capture the local colours by
    // value.
    return {
        {"solid_FFF7E0FF", [] { return SF::Solid(SF::Cream); }, 0xFDD07EC58E309D25ull},
        {"rr_FFFFFF33_128x128", [] { return SF::RoundedRect(Rgba::White().WithAlpha(0.2f), 128, 128, 0.5f); },
         0x1739FFE8A12BE6E5ull},
        {"rr_FFFFFF8C_96x96", [] { return SF::RoundedRect(Rgba::White().WithAlpha(0.55f), 96, 96, 0.5f); },
         0x4E1C609A74E8C855ull},
        {"rr_1A291AB8_128x128", [draft] { return SF::RoundedRect(draft, 128, 128, 0.05f); }, 0xCA6AFA0972260125ull},
        {"rr_FFF7E0FF_128x160", [] { return SF::RoundedRect(SF::Cream, 128, 160, 0.1f); }, 0xB34D8FDAEA85DD25ull},
        {"rr_73C7F2E0_128x128", [menu] { return SF::RoundedRect(menu, 128, 128, 0.03f); }, 0xF1A331B42CC51225ull},
        {"rr_6BCC61FF_128x64", [] { return SF::RoundedRect(SF::GrassGreen, 128, 64, 0.22f); }, 0x30DABA6D4101D77Dull},
        {"rr_FFD940FF_128x64", [] { return SF::RoundedRect(SF::SunYellow, 128, 64, 0.22f); }, 0x0BE50914915557BDull},
        {"rr_FF9EC7FF_128x64", [] { return SF::RoundedRect(SF::PetalPink, 128, 64, 0.22f); }, 0x9FD414CF8EEAE6D5ull},
        {"rr_1F241FA6_128x48", [panel] { return SF::RoundedRect(panel, 128, 48, 0.35f); }, 0x3A1BC3FD7987CA75ull},
        {"rr_6BCC61FF_96x32", [] { return SF::RoundedRect(SF::GrassGreen, 96, 32, 0.4f); }, 0x40370F0B46A430A5ull},
        {"rr_1F241FA6_128x32", [panel] { return SF::RoundedRect(panel, 128, 32, 0.4f); }, 0x1D38912C201A84A5ull},
        {"rr_F26659FF_96x32", [] { return SF::RoundedRect(SF::ShroomRed, 96, 32, 0.4f); }, 0x1FFA3E8411DD8125ull},
        {"rr_FFF7E0FF_128x128", [] { return SF::RoundedRect(SF::Cream, 128, 128, 0.08f); }, 0x914B46610BDDDF85ull},
        {"floor", [] { return SF::FloorSprite(); }, 0xC30CA6F090E08699ull},
    };
}

void SavePng(const std::string& key, const Texture& tex, const char* suffix) {
    const std::filesystem::path dir = std::filesystem::path(MG_BINARY_DIR) / "sprite_mismatch";
    // The error_code overload does not throw. A folder that cannot be created then shows up as a
    // picture that is not written, and the test still gets to report the changed hash.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / (key + suffix + ".png")).string();
    // Prints the path only after a successful write, so a printed line means that the picture is
    // there.
    if (PngWriter::Write(path, tex)) std::printf("  wrote %s\n", path.c_str());
}

// On a hash change: the new hash, where it first parts from the reference, and
// the picture, so a deliberate change is one reviewed edit.
void ExpectHash(const std::string& key, const Texture& tex, std::uint64_t expected, const Texture* reference) {
    const std::uint64_t actual = Fnv1a64(tex);
    if (actual == expected) return;
    std::ostringstream msg;
    msg << key << ": hash " << Hex(actual) << " (pinned " << Hex(expected) << ")";
    if (reference) {
        bool found = false;
        // Both loop conditions test found, so the scan ends at the first difference, going row by
        // row from y = 0 and left to right within a row.
        for (int y = 0; y < tex.Height() && !found; ++y) {
            for (int x = 0; x < tex.Width() && !found; ++x) {
                if (At(tex, x, y) == At(*reference, x, y)) continue;
                Bytes a = At(tex, x, y);
                Bytes r = At(*reference, x, y);
                msg << "; first pixel differing from the shape table at (" << x << ", " << y << "): (" << int(a.r)
                    << ", " << int(a.g) << ", " << int(a.b) << ", " << int(a.a) << ") instead of (" << int(r.r) << ", "
                    << int(r.g) << ", " << int(r.b) << ", " << int(r.a) << ")";
                found = true;
            }
        }
        if (!found) msg << "; every pixel matches the shape table, so a painter changed";
        SavePng(key, *reference, "_table");
    }
    SavePng(key, tex, "");
    // A non-fatal failure, so the remaining entries are still checked and one run prints every
    // hash that changed.
    ADD_FAILURE() << msg.str();
}

// Starts each test with an empty cache. The checks on Version and CacheSize would otherwise depend
// on which tests had run before.
class SpriteRecipesTest : public ::testing::Test {
protected:
    void SetUp() override { SF::ResetCacheForTests(); }
};

}  // namespace

TEST_F(SpriteRecipesTest, EveryRecipeIsItsShapeTableOnAOneUnitSquare) {
    for (const Recipe& r : Recipes()) {
        SCOPED_TRACE(r.key);
        SpritePtr s = r.request();
        const Texture& tex = *s->GetTexture();
        // These have to be ASSERTs: the loops below read pixels up to r.size on both axes and must
        // not run on a smaller texture.
        ASSERT_EQ(tex.Width(), r.size);
        ASSERT_EQ(tex.Height(), r.size);
        EXPECT_EQ(s->PixelsPerUnit(), static_cast<float>(r.size));
        EXPECT_EQ(s->WorldSize(), (Vec2{1.0f, 1.0f}));
        EXPECT_EQ(tex.Version(), 1u);

        Texture reference = PaintTable(r.size, r.table);
        // Counts instead of failing at each pixel, so the size of the number tells a shifted edge
        // from a missing shape.
        int differing = 0;
        for (int y = 0; y < r.size; ++y)
            for (int x = 0; x < r.size; ++x)
                if (!(At(tex, x, y) == At(reference, x, y))) ++differing;
        EXPECT_EQ(differing, 0) << "pixels that differ from the shape table";
        // Still needed when no pixel differs: a change inside a painter would alter the recipe and
        // the reference alike, and only the pinned hash would notice.
        ExpectHash(r.key, tex, r.hash, &reference);
    }
}

TEST_F(SpriteRecipesTest, ScreenAndArenaShapesArePinned) {
    for (const Shaped& s : ScreenShapes()) {
        SCOPED_TRACE(s.key);
        SpritePtr sprite = s.request();
        ExpectHash(s.key, *sprite->GetTexture(), s.hash, nullptr);
    }
    // The corner fraction is not part of a key, so two shapes with the same colour and size would
    // silently share one sprite. The count would then fall below the length of the list.
    EXPECT_EQ(SF::CacheSize(), ScreenShapes().size()) << "no two of the screens' shapes share a key";
}

TEST_F(SpriteRecipesTest, RecipesAreOpaqueShapesOnATransparentGround) {
    for (const Recipe& r : Recipes()) {
        SCOPED_TRACE(r.key);
        const Texture& tex = *r.request()->GetTexture();
        int painted = 0;
        for (int y = 0; y < r.size; ++y) {
            for (int x = 0; x < r.size; ++x) {
                Bytes b = At(tex, x, y);
                // A pixel is either zero in all four bytes or fully opaque. The shapes have hard
                // edges, so no alpha value in between may appear.
                if (b.a == 0)
                    ASSERT_EQ(b, Transparent) << x << "," << y << " transparent pixels are cleared to zero";
                else
                    ASSERT_EQ(b.a, 255) << x << "," << y << " every recipe colour is opaque";
                painted += b.a != 0;
            }
        }
        // The border of every recipe is clear: nothing reaches the texture edge.
        for (int i = 0; i < r.size; ++i) {
            ASSERT_EQ(At(tex, i, 0), Transparent) << "bottom row " << i;
            ASSERT_EQ(At(tex, i, r.size - 1), Transparent) << "top row " << i;
            ASSERT_EQ(At(tex, 0, i), Transparent) << "left column " << i;
            ASSERT_EQ(At(tex, r.size - 1, i), Transparent) << "right column " << i;
        }
        // A guard against a nearly empty sprite: at 128 pixels a side it asks for more than 2048
        // painted ones.
        EXPECT_GT(painted, r.size * r.size / 8) << "the shape covers a good part of its square";
    }
}

TEST_F(SpriteRecipesTest, HeroReadsAsARimmedSproutWithAFace) {
    // The pointer returned by PlayerSprite is gone after this statement; the reference stays valid
    // because the cache still holds the sprite.
    const Texture& tex = *SF::PlayerSprite()->GetTexture();
    const Bytes rim = Stored({0.18f, 0.52f, 0.22f, 1.0f});
    const Bytes body = Stored(SF::LeafGreen);
    // The body's outer band, wherever no later shape covers it.
    int rimPixels = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            float dx = x - 64.0f, dy = y - 52.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            // 29.24 is 0.86 * 34, the inner edge of the band. Row 80 leaves a margin below the
            // stem, which starts at 92 - 6 = 86. The cheeks need no exception, as they reach about
            // 27.5 pixels from the centre and end inside the band.
            if (d > 34.0f || d <= 29.24f || y > 80) continue;  // the stem sits on the top of the band
            ASSERT_EQ(At(tex, x, y), rim) << x << "," << y;
            ++rimPixels;
        }
    }
    // Keeps the loop honest: had the filter skipped nearly all pixels, the check inside it would
    // have passed without testing much.
    EXPECT_GT(rimPixels, 700) << "most of the band is visible";
    EXPECT_EQ(At(tex, 64, 52), body) << "centre";
    EXPECT_EQ(At(tex, 64, 52 + 29), body) << "just inside the band";
    EXPECT_EQ(At(tex, 52, 56), Stored(SF::InkDark)) << "left eye";
    EXPECT_EQ(At(tex, 76, 56), Stored(SF::InkDark)) << "right eye";
    EXPECT_EQ(At(tex, 64, 42), Stored(SF::InkDark)) << "mouth";
    EXPECT_EQ(At(tex, 44, 44), Stored(SF::PetalPink)) << "left cheek";
    EXPECT_EQ(At(tex, 84, 44), Stored(SF::PetalPink)) << "right cheek";
    EXPECT_EQ(At(tex, 64, 92), body) << "stem";
    // Six pixels left of the leaf's centre and four up, close to its long axis at -0.6 radians.
    // With the opposite tilt this pixel would miss the leaf.
    EXPECT_EQ(At(tex, 44, 106), Stored(Leaf)) << "left leaf, tilted up to the left";
    EXPECT_EQ(At(tex, 84, 106), Stored(Leaf)) << "right leaf";
    EXPECT_EQ(At(tex, 64, 120), Transparent) << "above the leaves";
    EXPECT_EQ(At(tex, 64, 10), Transparent) << "below the body";
}

TEST_F(SpriteRecipesTest, BossCapLeavesAShroomRedBandBelowADarkerTop) {
    const Texture& tex = *SF::BossSprite()->GetTexture();
    // Row 90 lies in the red band, above the cap's lower edge at 82 and below the darker top,
    // which starts at 100. The cream stalk reaches up to 106 but was painted first.
    EXPECT_EQ(At(tex, 96, 90), Stored(SF::ShroomRed));
    EXPECT_EQ(At(tex, 96, 140), Stored({0.85f, 0.32f, 0.28f, 1.0f}));
    EXPECT_EQ(At(tex, 96, 122), Stored(SF::Cream)) << "middle spot";
    EXPECT_EQ(At(tex, 96, 62), Stored(SF::Cream)) << "stalk";
    EXPECT_EQ(At(tex, 80, 70), Stored(SF::InkDark)) << "eye";
    EXPECT_EQ(At(tex, 96, 178), Stored(SF::SunYellow)) << "crown";
    // The stalk's lowest row is 62 - 44 = 18 and lies exactly on the curve, so 18 is painted and
    // 17 is clear.
    EXPECT_EQ(At(tex, 96, 17), Transparent) << "below the stalk (it ends at y 18)";
    EXPECT_EQ(At(tex, 96, 18), Stored(SF::Cream));
    EXPECT_EQ(At(tex, 10, 20), Transparent);
}

TEST_F(SpriteRecipesTest, SeedsAndPetalsShineTowardsWhite) {
    for (Rgba tint : {SF::SunYellow, BurnTint, IceTint, SF::WeedPurple}) {
        const Texture& tex = *SF::SeedSprite(tint)->GetTexture();
        EXPECT_EQ(At(tex, 26, 18), Stored(tint));
        EXPECT_EQ(At(tex, 21, 29), Stored(TowardsWhite(tint, 0.5f))) << "shine";
        EXPECT_EQ(At(tex, 5, 5), Transparent);
    }
    const Texture& petal = *SF::PetalSprite()->GetTexture();
    EXPECT_EQ(At(petal, 24, 24), Stored(TowardsWhite(SF::PetalPink, 0.35f)));
    // 12 pixels along 0.7 radians is about (9.2, 7.7), rounded to (9, 8). That is past the inner
    // ellipse, which ends at 9, and short of the petal's tip at 15.
    EXPECT_EQ(At(petal, 24 + 9, 24 + 8), Stored(SF::PetalPink)) << "outer petal, 12 px along 0.7 rad";
    EXPECT_EQ(At(petal, 24 + 8, 24 - 10), Transparent) << "across the petal's short axis";
}

TEST_F(SpriteRecipesTest, FlowerDecoHasPetalsAroundASunYellowHeart) {
    SpritePtr blue = SF::FlowerDeco(SF::SkyBlue);
    const Texture& tex = *blue->GetTexture();
    EXPECT_EQ(At(tex, 32, 32), Stored(SF::SunYellow));
    EXPECT_EQ(At(tex, 39, 32), Stored(SF::SunYellow)) << "heart radius 8";
    for (int i = 0; i < 5; ++i) {
        float a = (static_cast<float>(i) / 5.0f) * Pi * 2.0f;
        // 16 pixels from the middle is outside the heart's 8 and within the petals' reach of 20.
        // Petal 0, for example, is sampled at (48, 32).
        int x = static_cast<int>(std::lround(32 + 16 * std::cos(a)));
        int y = static_cast<int>(std::lround(32 + 16 * std::sin(a)));
        EXPECT_EQ(At(tex, x, y), Stored(SF::SkyBlue)) << "petal " << i;
    }
    EXPECT_EQ(At(tex, 5, 5), Transparent);
    EXPECT_NE(SF::FlowerDeco(SF::PetalPink), blue);
}

TEST_F(SpriteRecipesTest, FloorIsAChequerOfGrassWithTheSameSpecklesEveryRun) {
    SpritePtr floor = SF::FloorSprite();
    const Texture& tex = *floor->GetTexture();
    ASSERT_EQ(tex.Width(), 256);
    ASSERT_EQ(tex.Height(), 256);
    // 256 pixels at 64 per unit give a tile of 4 by 4 world units.
    EXPECT_EQ(floor->PixelsPerUnit(), 64.0f);
    EXPECT_EQ(floor->WorldSize(), (Vec2{4.0f, 4.0f}));
    EXPECT_EQ(floor->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(floor->Rect().width, 256.0f);
    EXPECT_EQ(tex.wrapMode, WrapMode::Repeat) << "the floor tiles";
    EXPECT_EQ(tex.filterMode, FilterMode::Unset);
    EXPECT_EQ(tex.Version(), 1u);

    // Where the 260 speckles land, and how often each pixel is hit.
    std::map<std::pair<int, int>, int> hits;
    // Replays the painter's draws with the same seed. Each Next takes one sample, so the draws
    // must stay in the order x, then y, for each speckle.
    SeededRandom rng(12345);
    for (int i = 0; i < 260; ++i) {
        // Two separate statements fix that order; as arguments of a single call, x and y could be
        // drawn in either order.
        int x = rng.Next(256);
        int y = rng.Next(256);
        ++hits[{x, y}];
    }
    // The plain colour checks below are valid only if no speckle landed on the sampled pixel.
    ASSERT_EQ(hits.count({10, 10}), 0u);
    ASSERT_EQ(hits.count({200, 10}), 0u);
    EXPECT_EQ(At(tex, 10, 10), Stored(SF::GrassGreen));
    EXPECT_EQ(At(tex, 200, 10), Stored(SF::GrassDark));
    EXPECT_EQ(At(tex, 200, 200), Stored(SF::GrassGreen)) << "top-right square is light";
    EXPECT_EQ(At(tex, 10, 200), Stored(SF::GrassDark));
    EXPECT_EQ(At(tex, 17, 17), Stored(TowardsWhite(SF::GrassGreen, 0.1f))) << "the first speckle";

    bool someHitTwice = false;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Integer division gives squares of 128 pixels. (200, 200) has 1 + 1 = 2, which is
            // even and light, and (200, 10) has 1 + 0 = 1, which is dark.
            Rgba c = ((x / 128 + y / 128) % 2 == 0) ? SF::GrassGreen : SF::GrassDark;
            Bytes expected = Stored(c);
            auto it = hits.find({x, y});
            int n = it == hits.end() ? 0 : it->second;
            someHitTwice |= n > 1;
            // Each speckle lightens the value read back from the texture.
            for (int k = 0; k < n; ++k) {
                // Going back through bytes on each hit repeats the rounding. Lightening the float
                // colour n times and rounding once at the end could come out a byte off.
                Rgba read{expected.r / 255.0f, expected.g / 255.0f, expected.b / 255.0f, expected.a / 255.0f};
                expected = Stored(TowardsWhite(read, 0.1f));
            }
            ASSERT_EQ(At(tex, x, y), expected) << x << "," << y << " hit " << n << " times";
        }
    }
    (void)someHitTwice;

    // Painted again (after the platform destroyed it), it is the same floor.
    std::vector<std::uint8_t> first(tex.Data(), tex.Data() + tex.ByteSize());
    floor->Destroy();
    SpritePtr again = SF::FloorSprite();
    // Without a new sprite the comparison below would hold the floor against itself and prove
    // nothing about repainting.
    ASSERT_NE(again, floor);
    EXPECT_EQ(std::vector<std::uint8_t>(again->GetTexture()->Data(), again->GetTexture()->Data() + first.size()),
              first);
}
