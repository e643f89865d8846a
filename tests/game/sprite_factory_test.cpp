// The sprite factory's core: palette key texts, the cache, the three painters,
// the parameterised shapes (blob, rounded rectangle, solid) and the seeded
// generator behind the floor and the flower layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Scripts/SeededRandom.h"
#include "Scripts/SpriteFactory.h"
#include "platform/image/Texture.h"
#include "support/SpriteFactoryTestAccess.h"


namespace {

using SF = SpriteFactory;
using Access = SpriteFactoryTestAccess;

// Channels of exactly 0 or 1 are stored as bytes 0 and 255, so the painter tests that use these
// two colours do not depend on rounding.
constexpr Rgba Red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Rgba Blue{0.0f, 0.0f, 1.0f, 1.0f};

// One pixel in its stored form. Comparing bytes makes equality exact, where comparing float
// colours would need a tolerance.
struct Bytes {
    std::uint8_t r, g, b, a;
    bool operator==(const Bytes&) const = default;
};

// Four bytes per pixel, row after row: on a 5-wide texture the pixel (2, 1) starts at byte (5 + 2)
// * 4 = 28. The offset is used as computed, so callers must keep x and y inside the texture.
Bytes At(const Texture& tex, int x, int y) {
    const std::uint8_t* p = tex.Data() + (static_cast<std::size_t>(y) * tex.Width() + x) * 4u;
    return {p[0], p[1], p[2], p[3]};
}

// Sends an expected float colour through ToByte channel by channel so that it can be compared with
// texture bytes. Tests that pin the rounding itself write the numbers out instead, as in {255,
// 140, 64, 255}.
Bytes Stored(Rgba c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Bytes. The int casts matter because a stream prints a std::uint8_t as a character.
void PrintTo(const Bytes& b, std::ostream* os) {
    *os << "(" << int(b.r) << ", " << int(b.g) << ", " << int(b.b) << ", " << int(b.a) << ")";
}

// Zero in the colour channels as well as in alpha. A pixel with alpha 0 but leftover colour does
// not equal this, which makes the checks for cleared pixels strict.
constexpr Bytes Transparent{0, 0, 0, 0};

// Texture with every pixel set to c.
Texture Filled(int w, int h, Rgba c) {
    Texture tex(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) tex.SetPixel(x, y, c);
    return tex;
}

// The smallest box around pixels that are not fully transparent.
struct Box {
    // The minima start above and the maxima below any real coordinate, so the first painted pixel
    // sets all four bounds.
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();
    int maxX = -1, maxY = -1;
    // Both bounds are inclusive, hence the + 1: minX 30 and maxX 98 give a width of 69. Width and
    // Height mean something only once Empty() is false.
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
    // Columns start at 0, so maxX can be -1 only while no pixel has been recorded; testing one
    // bound is enough.
    bool Empty() const { return maxX < 0; }
};

Box PaintedBox(const Texture& tex) {
    Box box;
    for (int y = 0; y < tex.Height(); ++y) {
        for (int x = 0; x < tex.Width(); ++x) {
            // The comparison takes in all four bytes, so a pixel with zero alpha and nonzero
            // colour would count as painted.
            if (At(tex, x, y) == Transparent) continue;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }
    return box;
}

// The sprite cache and the paint counter are static and would carry over from one test to the
// next. Tests that assert exact values of CacheSize or PaintCount need this fixture; the key text
// and painter tests use plain TEST because they never go through the cache.
class SpriteFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { SF::ResetCacheForTests(); }
};

}  // namespace

// ---- Key text ---------------------------------------------------------------

TEST(SpriteFactoryKeyText, PaletteColoursHaveTheirKeyTexts) {
    // A key text is eight uppercase hex digits, two each for red, green, blue and alpha. It is
    // part of cache keys such as solid_FFF7E0FF, so changing a palette colour also changes the
    // keys built from it.
    struct Case {
        const char* name;
        Rgba colour;
        const char* key;
    };
    const Case cases[] = {
        {"SkyBlue", SF::SkyBlue, "73C7F2FF"},       {"GrassGreen", SF::GrassGreen, "6BCC61FF"},
        {"GrassDark", SF::GrassDark, "54AD4CFF"},   {"SunYellow", SF::SunYellow, "FFD940FF"},
        {"PetalPink", SF::PetalPink, "FF9EC7FF"},   {"Cream", SF::Cream, "FFF7E0FF"},
        {"LeafGreen", SF::LeafGreen, "40A64CFF"},   {"WeedPurple", SF::WeedPurple, "9E73D9FF"},
        {"BeetleRed", SF::BeetleRed, "E6594CFF"},   {"SlimeBlue", SF::SlimeBlue, "66BFF2FF"},
        {"ShroomRed", SF::ShroomRed, "F26659FF"},   {"SeedBrown", SF::SeedBrown, "8C6138FF"},
        {"InkDark", SF::InkDark, "292E29FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SF::KeyText(c.colour), c.key) << c.name;
        // Checked on the float because the text cannot tell: an alpha of 0.999 times 255 is 254.7,
        // which rounds to 255 and also reads FF.
        EXPECT_EQ(c.colour.a, 1.0f) << c.name << " must be opaque";
    }
}

TEST(SpriteFactoryKeyText, RoundsHalvesToEvenAndClamps) {
    struct Case {
        Rgba colour;
        const char* key;
    };
    // Worked example: 0.2 * 255 = 51, which is hex 33, and 0.55 * 255 = 140.25, which becomes 140
    // or 8C. Values outside 0 to 1 clamp to 00 or FF, and NaN gives 00. The hex float literals
    // spell exact bits, since a neighbouring float would miss the half and round the ordinary way.
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f, 0.2f}, "FFFFFF33"},
        {{1.0f, 0.55f, 0.25f, 1.0f}, "FF8C40FF"},  // the burning seed
        {{0.55f, 0.85f, 1.0f, 1.0f}, "8CD9FFFF"},  // the icy seed
        // Each of these times 255 is exactly x.5 in float: 127.5 -> 128,
        // 128.5 -> 128, 2.5 -> 2, 3.5 -> 4.
        {{0.5f, 0x1.020202p-1f, 0x1.414142p-7f, 0x1.c1c1c2p-7f}, "80800204"},
        {{-0.5f, 2.0f, -1e30f, 1e30f}, "00FF00FF"},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f}, "000000FF"},
        {{0.0f, 0.0f, 0.0f, 0.0f}, "00000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(SF::KeyText(c.colour), c.key);
}

// ---- Cache --------------------------------------------------------------------

TEST_F(SpriteFactoryTest, SameKeyReturnsTheSameSpriteWithoutPaintingAgain) {
    int makes = 0;
    // Each run builds a new sprite and counts itself. An equal pointer therefore shows that the
    // cache handed back the stored sprite, and the counter shows that the callback stayed idle.
    auto make = [&makes] {
        ++makes;
        return std::make_shared<Sprite>(std::make_shared<Texture>(1, 1), PixelRect{0, 0, 1, 1}, Vec2{0.5f, 0.5f}, 1.0f);
    };
    SpritePtr first = Access::Cached("k", make);
    SpritePtr second = Access::Cached("k", make);
    EXPECT_EQ(first, second);
    EXPECT_EQ(makes, 1);

    // Keys compare exactly: another case is another sprite.
    SpritePtr upper = Access::Cached("K", make);
    EXPECT_NE(upper, first);
    EXPECT_EQ(makes, 2);
    // One entry for "k" and one for "K"; the repeated request added none.
    EXPECT_EQ(SF::CacheSize(), 2u);
}

TEST_F(SpriteFactoryTest, DestroyedSpriteIsPaintedAgainAndTakesItsPlace) {
    SpritePtr first = SF::Solid(SF::Cream);
    // Asserted before the sprite is destroyed, so that the count of 2 further down can only come
    // from one repaint.
    ASSERT_EQ(SF::PaintCount(), 1u);
    // The test keeps its own pointer, so after this call first is still non-null but no longer
    // counts as present. The cache has to check for presence, not just for a stored pointer.
    first->Destroy();

    SpritePtr second = SF::Solid(SF::Cream);
    // Because first is still held here, its address cannot be reused for the new sprite, and
    // different pointers really mean different sprites.
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsPresent(second));
    EXPECT_EQ(SF::PaintCount(), 2u);
    EXPECT_EQ(SF::CacheSize(), 1u) << "the new sprite replaces the destroyed entry";
    EXPECT_EQ(At(*second->GetTexture(), 3, 3), Stored(SF::Cream));

    EXPECT_EQ(SF::Solid(SF::Cream), second) << "and is the one handed out from then on";
    EXPECT_EQ(SF::PaintCount(), 2u);

    // KeyOf searches the other way, from a sprite's address to the key it is stored under. An
    // address the cache does not hold, or null, gives an empty string.
    EXPECT_EQ(SF::KeyOf(second.get()), "solid_FFF7E0FF");
    EXPECT_EQ(SF::KeyOf(first.get()), "") << "the replaced sprite is no longer held";
    EXPECT_EQ(SF::KeyOf(nullptr), "");
}

TEST_F(SpriteFactoryTest, EveryAccessorIsCachedUnderItsKey) {
    // The key each accessor stores under is found again through the cache,
    // whose make must then not run.
    auto failMake = []() -> SpritePtr {
        // ADD_FAILURE records the failure and lets the lambda go on to its return. The ASSERT
        // macros cannot be used here, because they return without a value and this lambda must
        // return a SpritePtr.
        ADD_FAILURE() << "painted although the key was cached";
        return nullptr;
    };
    struct Case {
        const char* key;
        std::function<SpritePtr()> request;
    };
    // 0.55 * 255 = 140.25 gives 8C and 0.25 * 255 = 63.75 rounds up to 64, hex 40, which is why
    // this tint is expected under seed_FF8C40FF.
    const Rgba burn{1.0f, 0.55f, 0.25f, 1.0f};
    // Sprites without parameters use a bare name as key. The others add the colour, and rounded
    // rectangles and blobs also add their size. The corner fraction and the blob's second colour
    // are missing from the key, which the sharing tests below rely on.
    const std::vector<Case> cases = {
        {"player", [] { return SF::PlayerSprite(); }},
        {"helper", [] { return SF::HelperSprite(); }},
        {"weed", [] { return SF::WeedSprite(); }},
        {"spitter", [] { return SF::SpitterSprite(); }},
        {"beetle", [] { return SF::BeetleSprite(); }},
        {"boss", [] { return SF::BossSprite(); }},
        {"petal", [] { return SF::PetalSprite(); }},
        {"floor", [] { return SF::FloorSprite(); }},
        {"seed_FFD940FF", [] { return SF::SeedSprite(SF::SunYellow); }},
        {"seed_FF8C40FF", [burn] { return SF::SeedSprite(burn); }},
        {"deco_73C7F2FF", [] { return SF::FlowerDeco(SF::SkyBlue); }},
        {"solid_FFF7E0FF", [] { return SF::Solid(SF::Cream); }},
        {"rr_6BCC61FF_128x64", [] { return SF::RoundedRect(SF::GrassGreen, 128, 64, 0.22f); }},
        {"blob_66BFF2FF_64", [] { return SF::Blob(SF::SlimeBlue, SF::InkDark, 64); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The cache is not reset between cases, so each one measures the growth of the counter
        // instead of an absolute value.
        const std::size_t paintsBefore = SF::PaintCount();
        SpritePtr first = c.request();
        ASSERT_TRUE(IsPresent(first));
        EXPECT_EQ(SF::PaintCount(), paintsBefore + 1);
        EXPECT_EQ(c.request(), first);
        EXPECT_EQ(SF::PaintCount(), paintsBefore + 1) << "a second request paints nothing";
        // Ties the literal key to the accessor: had the sprite been stored under another text,
        // this lookup would miss and run failMake.
        EXPECT_EQ(Access::Cached(c.key, failMake), first);
        EXPECT_EQ(first->GetTexture()->Version(), 1u) << "committed exactly once";
    }
    // Equality holds only if no two accessors in the list share a key and none of them stores a
    // second entry.
    EXPECT_EQ(SF::CacheSize(), cases.size());
}

TEST_F(SpriteFactoryTest, SeedTintsAreDifferentSprites) {
    SpritePtr plain = SF::SeedSprite(SF::SunYellow);
    SpritePtr burning = SF::SeedSprite({1.0f, 0.55f, 0.25f, 1.0f});
    EXPECT_NE(plain, burning);
    // (26, 18) lies on the seed's body, clear of the lighter shine around (21, 29), so it shows
    // the plain tint.
    EXPECT_EQ(At(*plain->GetTexture(), 26, 18), Stored(SF::SunYellow));
    EXPECT_EQ(At(*burning->GetTexture(), 26, 18), (Bytes{255, 140, 64, 255}));
    // A tint that differs below the key's resolution is the same sprite.
    EXPECT_EQ(SF::SeedSprite({1.0f, 0.8501f, 0.25f, 1.0f}), plain);
}

// ---- Clear and MakeSprite ---------------------------------------------------------

TEST(SpriteFactoryPainters, ClearMakesEveryPixelTransparentBlack) {
    // Starting from opaque red makes a skipped pixel visible, and unequal sides would expose width
    // and height being swapped.
    Texture tex = Filled(5, 3, Red);
    Access::Clear(tex);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(tex, x, y), Transparent) << x << "," << y;
}

TEST_F(SpriteFactoryTest, SpritesAreWholeTextureCentredBilinearAndClamped) {
    // The floor is left out on purpose: it repeats instead of clamping and keeps its filter mode
    // unset, which the recipe tests check.
    const std::vector<SpritePtr> sprites = {SF::PlayerSprite(), SF::BossSprite(), SF::SeedSprite(SF::WeedPurple),
                                            SF::RoundedRect(SF::Cream, 128, 160, 0.1f), SF::Solid(SF::InkDark),
                                            SF::Blob(SF::SlimeBlue, SF::InkDark, 40)};
    for (const SpritePtr& s : sprites) {
        const Texture& tex = *s->GetTexture();
        PixelRect rect = s->Rect();
        EXPECT_EQ(rect.x, 0.0f);
        EXPECT_EQ(rect.y, 0.0f);
        EXPECT_EQ(rect.width, static_cast<float>(tex.Width()));
        EXPECT_EQ(rect.height, static_cast<float>(tex.Height()));
        EXPECT_EQ(s->Pivot(), (Vec2{0.5f, 0.5f}));
        EXPECT_EQ(tex.filterMode, FilterMode::Bilinear);
        EXPECT_EQ(tex.wrapMode, WrapMode::Clamp);
    }
}

// ---- DrawCircle -----------------------------------------------------------------

TEST(SpriteFactoryPainters, CirclePaintsThePixelExactlyAtItsRadius) {
    Texture tex(128, 128);
    Access::Clear(tex);
    // The test is distance <= radius, with no soft edge. Column 98 is 98 - 64 = 34 away and is
    // painted, while (98, 53) is about 34.01 away and is not.
    Access::DrawCircle(tex, {64, 52}, 34, Red, Red);
    EXPECT_EQ(At(tex, 98, 52), Stored(Red)) << "distance exactly 34";
    EXPECT_EQ(At(tex, 30, 52), Stored(Red));
    EXPECT_EQ(At(tex, 64, 86), Stored(Red));
    EXPECT_EQ(At(tex, 99, 52), Transparent);
    EXPECT_EQ(At(tex, 98, 53), Transparent) << "sqrt(34^2 + 1) > 34";
    // Integer centre and radius: the disc spans 2r + 1 pixels each way.
    Box box = PaintedBox(tex);
    // Columns 30 to 98 inclusive make 69 pixels, which is 2 * 34 + 1. The lowest row is 52 - 34 =
    // 18.
    EXPECT_EQ(box.Width(), 69);
    EXPECT_EQ(box.Height(), 69);
    EXPECT_EQ(box.minX, 30);
    EXPECT_EQ(box.minY, 18);
}

TEST(SpriteFactoryPainters, CircleRimIsTheOuterBandOnlyWhenItDiffers) {
    Texture plain(128, 128);
    Access::Clear(plain);
    Access::DrawCircle(plain, {64, 52}, 34, Red, Red);
    Texture ringed(128, 128);
    Access::Clear(ringed);
    Access::DrawCircle(ringed, {64, 52}, 34, Red, Blue);
    // Colours closer than the tolerance count as the same: no band.
    Texture nearly(128, 128);
    Access::Clear(nearly);
    Access::DrawCircle(nearly, {64, 52}, 34, Red, {1.0f, 0.0f, 0.000001f, 1.0f});

    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            float dx = static_cast<float>(x) - 64.0f;
            float dy = static_cast<float>(y) - 52.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            // The order of the cases matters: outside the radius comes first, then the rim beyond
            // 0.86 of the radius, and what remains is body. A distance exactly on either limit
            // belongs to the inner side.
            Bytes expectRinged = d > 34.0f ? Transparent : (d > 0.86f * 34.0f ? Stored(Blue) : Stored(Red));
            Bytes expectPlain = d > 34.0f ? Transparent : Stored(Red);
            // ASSERT stops at the first wrong pixel, since a shifted band would otherwise report
            // hundreds of failures.
            ASSERT_EQ(At(ringed, x, y), expectRinged) << x << "," << y << " d=" << d;
            ASSERT_EQ(At(plain, x, y), expectPlain) << x << "," << y;
            ASSERT_EQ(At(nearly, x, y), expectPlain) << x << "," << y;
        }
    }
    // 0.86 * 34 = 29.24: a pixel 29 away is body, 30 away is rim.
    EXPECT_EQ(At(ringed, 93, 52), Stored(Red));
    EXPECT_EQ(At(ringed, 94, 52), Stored(Blue));
}

// The rule depends on the alpha of the circle being drawn: a translucent circle skips pixels that
// are already opaque and overwrites the rest without mixing colours. An opaque circle has no such
// exception.
TEST(SpriteFactoryPainters, TranslucentCircleNeverCoversAnOpaquePixel) {
    const Rgba halfGreen{0.0f, 1.0f, 0.0f, 0.5f};
    Texture tex(16, 8);
    Access::Clear(tex);
    // Left half opaque red, right half translucent blue.
    for (int y = 0; y < 8; ++y) {
        // Columns 0 to 3 become opaque, 8 to 11 translucent, and the others stay clear. The checks
        // at columns 2, 9 and 5 thus meet one pixel of each kind.
        for (int x = 0; x < 4; ++x) tex.SetPixel(x, y, Red);
        for (int x = 8; x < 12; ++x) tex.SetPixel(x, y, Blue.WithAlpha(0.25f));
    }
    // Radius 20 reaches the whole 16 by 8 texture, whose farthest corner is about 9 pixels from
    // (8, 4), so the circle's edge plays no part here.
    Access::DrawCircle(tex, {8, 4}, 20, halfGreen, halfGreen);
    EXPECT_EQ(At(tex, 2, 4), Stored(Red)) << "opaque pixel kept";
    // The stored alpha is 0.5 * 255 = 127.5, a half that rounds to the even 128.
    EXPECT_EQ(At(tex, 5, 4), (Bytes{0, 255, 0, 128})) << "cleared pixel replaced, not blended";
    EXPECT_EQ(At(tex, 9, 4), (Bytes{0, 255, 0, 128})) << "translucent pixel replaced, not blended";

    // An opaque circle replaces everything under it.
    Access::DrawCircle(tex, {8, 4}, 20, Blue, Blue);
    EXPECT_EQ(At(tex, 2, 4), Stored(Blue));
    EXPECT_EQ(At(tex, 9, 4), Stored(Blue));
}

TEST(SpriteFactoryPainters, CirclesAreClippedToTheTexture) {
    Texture tex(16, 16);
    Access::Clear(tex);
    // Scan box starts left of column 0 and below row 0.
    Access::DrawCircle(tex, {1, 2}, 5, Red, Red);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            float dx = static_cast<float>(x) - 1.0f;
            float dy = static_cast<float>(y) - 2.0f;
            bool inside = std::sqrt(dx * dx + dy * dy) <= 5.0f;
            ASSERT_EQ(At(tex, x, y), inside ? Stored(Red) : Transparent) << x << "," << y;
        }
    }
    // Wholly outside (both sides), and past the top-right: nothing, no crash.
    Texture other(16, 16);
    Access::Clear(other);
    Access::DrawCircle(other, {-40, -40}, 5, Red, Red);
    Access::DrawCircle(other, {60, 8}, 5, Red, Red);
    Access::DrawCircle(other, {8, 60}, 5, Red, Blue);
    EXPECT_TRUE(PaintedBox(other).Empty());
    // The centre lies just past the top-right pixel. (14, 15) is about 2.2 away and inside, but
    // (13, 15) is about 3.2 away, which makes 14 the leftmost painted column.
    Access::DrawCircle(other, {16, 16}, 3, Red, Red);
    Box corner = PaintedBox(other);
    EXPECT_EQ(corner.minX, 14) << "(13, 16) lies above the top row";
    EXPECT_EQ(corner.maxX, 15);
    EXPECT_EQ(corner.maxY, 15);
}

// ---- DrawEllipse ----------------------------------------------------------------

TEST(SpriteFactoryPainters, EllipseAtAnIntegerCentreIs33By17) {
    Texture tex(64, 64);
    Access::Clear(tex);
    // The half axes give columns 40 - 16 = 24 to 56 and rows 30 - 8 = 22 to 38, both ends
    // included. One row above the tip, (56, 31) falls just outside the curve.
    Access::DrawEllipse(tex, {40, 30}, 16, 8, 0.0f, Red);
    Box box = PaintedBox(tex);
    EXPECT_EQ(box.Width(), 33);
    EXPECT_EQ(box.Height(), 17);
    EXPECT_EQ(box.minX, 24);
    EXPECT_EQ(box.minY, 22);
    EXPECT_EQ(At(tex, 56, 30), Stored(Red)) << "end of the long axis is on the curve";
    EXPECT_EQ(At(tex, 40, 38), Stored(Red));
    EXPECT_EQ(At(tex, 56, 31), Transparent);
}

TEST(SpriteFactoryPainters, EllipseRotationTurnsTheLongAxisCounterClockwise) {
    Texture upright(64, 64);
    Access::Clear(upright);
    // A quarter turn swaps the extents, so the 33 by 17 box becomes 17 by 33.
    Access::DrawEllipse(upright, {32, 32}, 16, 8, Pi * 0.5f, Red);
    Box box = PaintedBox(upright);
    EXPECT_EQ(box.Width(), 17);
    EXPECT_EQ(box.Height(), 33);

    // At 45 degrees the long axis runs from bottom-left to top-right.
    Texture diagonal(64, 64);
    Access::Clear(diagonal);
    Access::DrawEllipse(diagonal, {32, 32}, 16, 4, Pi * 0.25f, Red);
    // (42, 42) is 10 right and 10 up from the centre, 14.1 along the long axis of 16. Its mirror
    // (42, 22) is the same distance across the short axis of 4, so it stays clear. This fixes the
    // direction of rotation, with y growing upwards.
    EXPECT_EQ(At(diagonal, 42, 42), Stored(Red));
    EXPECT_EQ(At(diagonal, 22, 22), Stored(Red));
    EXPECT_EQ(At(diagonal, 42, 22), Transparent);
    EXPECT_EQ(At(diagonal, 22, 42), Transparent);
}

TEST(SpriteFactoryPainters, EllipseReplacesWithoutAnAlphaTestAndClips) {
    Texture tex = Filled(32, 32, Red);
    const Rgba faint = Blue.WithAlpha(0.2f);
    // Centred on the corner pixel, so just a quarter of the shape falls on the texture. Column 6
    // is on the curve and column 7 is outside.
    Access::DrawEllipse(tex, {0, 0}, 6, 6, 0.0f, faint);
    EXPECT_EQ(At(tex, 0, 0), Stored(faint)) << "translucent ellipse replaces an opaque pixel";
    EXPECT_EQ(At(tex, 6, 0), Stored(faint));
    EXPECT_EQ(At(tex, 7, 0), Stored(Red));
    EXPECT_EQ(At(tex, 31, 31), Stored(Red));
    Access::DrawEllipse(tex, {100, 100}, 6, 3, 1.0f, faint);
    Access::DrawEllipse(tex, {-50, 10}, 6, 3, 1.0f, faint);
    EXPECT_EQ(At(tex, 31, 31), Stored(Red));
    EXPECT_EQ(At(tex, 0, 10), Stored(Red));
}

TEST(SpriteFactoryPainters, NonsenseGeometryPaintsNothingAndNeverCrashes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Close to the largest float and far beyond the range of int. Converting such a value to int
    // is undefined in C++, so scan limits have to be clamped while they are still floats.
    const float huge = 3e38f;
    Texture tex(16, 16);
    Access::Clear(tex);
    // None of the calls down to the check may leave a mark, so a single look at the box covers
    // them together.
    Access::DrawCircle(tex, {nan, 8}, 4, Red, Red);
    Access::DrawCircle(tex, {8, 8}, nan, Red, Blue);
    Access::DrawCircle(tex, {huge, -huge}, 4, Red, Red);
    Access::DrawCircle(tex, {8, 8}, -3, Red, Red);
    Access::DrawEllipse(tex, {8, nan}, 4, 2, 0.0f, Red);
    Access::DrawEllipse(tex, {-huge, 8}, 4, 2, 0.0f, Red);
    Access::DrawEllipse(tex, {8, 8}, 4, 2, nan, Red);
    EXPECT_TRUE(PaintedBox(tex).Empty());

    // A huge radius covers the whole texture without overflowing the scan box.
    Access::DrawCircle(tex, {8, 8}, huge, Red, Red);
    Box box = PaintedBox(tex);
    EXPECT_EQ(box.Width(), 16);
    EXPECT_EQ(box.Height(), 16);
}

TEST_F(SpriteFactoryTest, EmptyOrNegativeSizesGiveATransparentSprite) {
    // A zero width, two negative sides and a zero blob size. The loops take their limits from the
    // texture itself, so the test does not fix which dimensions such a sprite gets, just that it
    // is present and clear.
    for (SpritePtr s : {SF::RoundedRect(SF::Cream, 0, 10, 0.2f), SF::RoundedRect(SF::Cream, -4, -4, 0.2f),
                        SF::Blob(SF::Cream, SF::InkDark, 0)}) {
        ASSERT_TRUE(IsPresent(s));
        const Texture& tex = *s->GetTexture();
        for (int y = 0; y < tex.Height(); ++y)
            for (int x = 0; x < tex.Width(); ++x) EXPECT_EQ(At(tex, x, y), Transparent);
    }
}

// ---- RoundedRect, Solid, Blob -----------------------------------------------------

TEST_F(SpriteFactoryTest, RoundedRectWithCornerZeroFillsEverything) {
    SpritePtr s = SF::RoundedRect(SF::SunYellow, 20, 10, 0.0f);
    const Texture& tex = *s->GetTexture();
    ASSERT_EQ(tex.Width(), 20);
    ASSERT_EQ(tex.Height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(At(tex, x, y), Stored(SF::SunYellow)) << x << "," << y;
    // Rounded rectangles use 64 pixels per unit whatever their size, so their size in the world
    // follows from their pixels; Solid uses 8 instead.
    EXPECT_EQ(s->PixelsPerUnit(), 64.0f);
}

TEST_F(SpriteFactoryTest, RoundedRectRoundsItsCorners) {
    // The translucent fill also shows that the alpha byte is stored as given, next to corners that
    // must be zero in all four bytes.
    const Rgba fill{0.12f, 0.14f, 0.12f, 0.65f};
    SpritePtr s = SF::RoundedRect(fill, 128, 64, 0.22f);
    const Texture& tex = *s->GetTexture();
    ASSERT_EQ(tex.Width(), 128);
    ASSERT_EQ(tex.Height(), 64);
    EXPECT_EQ(s->PixelsPerUnit(), 64.0f);
    // 128 / 64 = 2 units wide and 64 / 64 = 1 unit high.
    EXPECT_EQ(s->WorldSize(), (Vec2{2.0f, 1.0f}));
    // The first element names std::pair, which lets the plain braced pairs after it take the same
    // type.
    for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 63}, {127, 63}, {2, 2}, {125, 61}})
        EXPECT_EQ(At(tex, x, y), Transparent) << "corner " << x << "," << y;
    for (auto [x, y] : {std::pair{64, 32}, {0, 32}, {127, 32}, {64, 0}, {64, 63}, {14, 14}, {113, 49}})
        EXPECT_EQ(At(tex, x, y), Stored(fill)) << x << "," << y;
    // The corners are mirror images of each other.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) ASSERT_EQ(At(tex, x, y), At(tex, 127 - x, 63 - y)) << x << "," << y;
}

// The corner is not part of the key, so whoever asks first decides it for that colour and size.
// Callers that need two different corners must differ in colour or size as well.
TEST_F(SpriteFactoryTest, RoundedRectsDifferingOnlyInCornerShareTheFirst) {
    SpritePtr round = SF::RoundedRect(SF::Cream, 64, 32, 0.5f);
    SpritePtr square = SF::RoundedRect(SF::Cream, 64, 32, 0.0f);
    EXPECT_EQ(square, round);
    EXPECT_EQ(SF::PaintCount(), 1u);
    EXPECT_EQ(At(*square->GetTexture(), 0, 0), Transparent) << "still the round one";

    EXPECT_NE(SF::RoundedRect(SF::Cream, 32, 64, 0.5f), round) << "size is part of the key";
    EXPECT_NE(SF::RoundedRect(SF::PetalPink, 64, 32, 0.5f), round) << "colour is part of the key";
    // One paint each for cream 64x32, cream 32x64 and pink 64x32; the square request added none.
    EXPECT_EQ(SF::PaintCount(), 3u);
}

TEST_F(SpriteFactoryTest, JoystickDiscsAreTranslucentWhite) {
    // A corner fraction of 0.5 on a square turns the rectangle into a disc. (10, 10) is about 76
    // pixels from the middle and stays clear, while (64, 126) is 62 above it and is painted. The
    // alpha is 0.2 * 255 = 51.
    SpritePtr base = SF::RoundedRect(Rgba::White().WithAlpha(0.2f), 128, 128, 0.5f);
    const Texture& tex = *base->GetTexture();
    EXPECT_EQ(At(tex, 64, 64), (Bytes{255, 255, 255, 51}));
    EXPECT_EQ(At(tex, 0, 0), Transparent);
    EXPECT_EQ(At(tex, 10, 10), Transparent);
    EXPECT_EQ(At(tex, 64, 126), (Bytes{255, 255, 255, 51}));
}

TEST_F(SpriteFactoryTest, SolidIsAnEightPixelSquareOfOneWorldUnit) {
    for (Rgba fill : {SF::Cream, SF::InkDark, Rgba{0.3f, 0.6f, 0.9f, 0.4f}}) {
        SpritePtr s = SF::Solid(fill);
        const Texture& tex = *s->GetTexture();
        ASSERT_EQ(tex.Width(), 8);
        ASSERT_EQ(tex.Height(), 8);
        // Eight pixels at eight pixels per unit make exactly one world unit, so scaling the sprite
        // by n gives a square of n units.
        EXPECT_EQ(s->PixelsPerUnit(), 8.0f);
        EXPECT_EQ(s->WorldSize(), (Vec2{1.0f, 1.0f}));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(At(tex, x, y), Stored(fill));
    }
}

TEST_F(SpriteFactoryTest, BlobHasAHighlightARimBandAndATransparentOutside) {
    const Rgba body = SF::SlimeBlue;
    const Rgba rim{0.2f, 0.4f, 0.7f, 1.0f};
    SpritePtr s = SF::Blob(body, rim, 64);
    const Texture& tex = *s->GetTexture();
    ASSERT_EQ(tex.Width(), 64);
    EXPECT_EQ(s->PixelsPerUnit(), 64.0f) << "one world unit across";
    // c = 32, R = 29.44; highlight centred at (21.696, 43.187), radius 5.888.
    EXPECT_EQ(At(tex, 22, 43), Stored(TowardsWhite(body, 0.55f)));
    EXPECT_EQ(At(tex, 32, 32), Stored(body));
    EXPECT_EQ(At(tex, 32 + 24, 32), Stored(body)) << "24 < 0.82 R = 24.14";
    // From the centre outwards the body ends at 24.14 and the rim at 29.44, so 25 and 29 are rim
    // and 30 is already outside.
    EXPECT_EQ(At(tex, 32 + 25, 32), Stored(rim));
    EXPECT_EQ(At(tex, 32, 32 - 29), Stored(rim));
    EXPECT_EQ(At(tex, 32, 32 - 30), Transparent) << "30 > R";
    EXPECT_EQ(At(tex, 0, 0), Transparent);
    EXPECT_EQ(At(tex, 63, 63), Transparent);

    // The rim is not in the key: a second blob of the body colour is the first.
    EXPECT_EQ(SF::Blob(body, SF::InkDark, 64), s);
    EXPECT_EQ(SF::PaintCount(), 1u);
    // The size is in the key, so the same colours at 32 pixels give another sprite.
    EXPECT_NE(SF::Blob(body, rim, 32), s);
}

TEST_F(SpriteFactoryTest, BlobPaintsItsRimBandEvenWhenRimEqualsBody) {
    SpritePtr s = SF::Blob(SF::PetalPink, SF::PetalPink, 50);
    const Texture& tex = *s->GetTexture();
    // Scaled from the 64-pixel blob, the radius here is 23 and the band starts at about 18.9, so a
    // pixel 22 out lies in the rim and must still be painted.
    EXPECT_EQ(At(tex, 25 + 22, 25), Stored(SF::PetalPink));
    EXPECT_EQ(At(tex, 25, 25), Stored(SF::PetalPink));
}

// ---- Seeded generator ---------------------------------------------------------------

namespace {

// 2^31 - 1, the number that scales the generator's integer samples to reals.
constexpr double Mbig = 2147483647.0;

// Multiplies by the reciprocal instead of dividing, because the two can differ in the last bit and
// the samples are compared with exact equality.
double Real(std::int64_t raw) { return static_cast<double>(raw) * (1.0 / Mbig); }

}  // namespace

TEST(SpriteSeededRandom, FirstSamplesMatchTheSubtractiveGenerator) {
    // Worked out from the generator's definition (seeding table, four mixing
    // passes, then table[inext] - table[inextp] with inext from 1, inextp from 22).
    struct Case {
        std::int32_t seed;
        // The samples as integers, before scaling, which keeps the table free of decimal rounding.
        std::vector<std::int64_t> raw;
    };
    const Case cases[] = {
        {12345, {143337951, 150666398, 1663795458, 1097663221, 1712597933, 1776631026}},
        {20261129, {880242428, 599833480, 1315419115, 663338253, 45271859, 1616835146}},
        {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829, 1200195957}},
    };
    for (const Case& c : cases) {
        SeededRandom rng(c.seed);
        for (std::size_t i = 0; i < c.raw.size(); ++i)
            EXPECT_EQ(rng.NextDouble(), Real(c.raw[i])) << "seed " << c.seed << " sample " << i;
    }
}

TEST(SpriteSeededRandom, IntegersBelowNTruncateTheReal) {
    // The floor's first speckles: x, y pairs drawn below 256.
    SeededRandom rng(12345);
    // The first two raw samples of seed 12345 scale to 0.0667 and 0.0702. Times 256 that is 17.09
    // and 17.96, and both truncate to 17.
    const int expected[] = {17, 17, 198, 130, 204, 211, 42, 188};
    for (int e : expected) EXPECT_EQ(rng.Next(256), e);

    SeededRandom a(20261129);
    EXPECT_EQ(a.Next(4), 1) << "0.4099 * 4";
    EXPECT_EQ(a.Next(1), 0);
    EXPECT_EQ(a.Next(0), 0) << "an empty range gives 0";
    EXPECT_EQ(a.Next(-7), 0) << "a negative bound gives 0";
    // Every call draws one sample, whatever its bound, so the layout drawn
    // after it does not shift.
    EXPECT_EQ(a.NextDouble(), Real(45271859));
}

TEST(SpriteSeededRandom, SameSeedSameSequenceAndSignIsIgnored) {
    SeededRandom a(20261129);
    SeededRandom b(20261129);
    SeededRandom negative(-20261129);
    SeededRandom other(20261130);
    int differences = 0;
    for (int i = 0; i < 5000; ++i) {
        double x = a.NextDouble();
        ASSERT_EQ(x, b.NextDouble()) << i;
        ASSERT_EQ(x, negative.NextDouble()) << i;
        ASSERT_GE(x, 0.0);
        // A result of 1 would let Next(n) return n itself, one past the allowed range.
        ASSERT_LT(x, 1.0);
        // The other generator advances on each pass whatever the comparison yields, so all four
        // stay at the same sample.
        if (x != other.NextDouble()) ++differences;
    }
    EXPECT_GT(differences, 4900) << "a neighbouring seed gives another sequence";
}

TEST(SpriteSeededRandom, ExtremeSeedsAreSafe) {
    // The smallest int has no positive counterpart and is taken as the largest.
    SeededRandom smallest(std::numeric_limits<std::int32_t>::min());
    SeededRandom largest(std::numeric_limits<std::int32_t>::max());
    const std::int64_t raw[] = {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955};
    for (std::int64_t r : raw) {
        double x = smallest.NextDouble();
        EXPECT_EQ(x, Real(r));
        // Both generators draw once per pass; an extra draw on either side would break the
        // comparison from there on.
        EXPECT_EQ(largest.NextDouble(), x);
    }
    for (int i = 0; i < 10000; ++i) {
        double x = smallest.NextDouble();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
}
