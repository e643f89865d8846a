// The game's icon as the desktop menu, the window and the web page show it:
// the right size and shape, the hero on it, and nothing outside what a
// launcher may cut away.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Scripts/SpriteFactory.h"
#include "platform/compose/GameIcon.h"

namespace {

struct Px {
    int r, g, b, a;
};

Px At(const GameIcon& icon, int x, int y) {
    const std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * icon.size + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Near(Px p, Rgba c) {
    return std::abs(p.r - ToByte(c.r)) <= 2 && std::abs(p.g - ToByte(c.g)) <= 2 && std::abs(p.b - ToByte(c.b)) <= 2;
}

// Neither sky nor grass: a pixel of the hero.
bool IsHero(Px p) {
    return p.a == 255 && !Near(p, SpriteFactory::SkyBlue) && !Near(p, SpriteFactory::GrassGreen) &&
           !Near(p, SpriteFactory::GrassDark);
}

struct Case {
    int size;
    IconShape shape;
};

class IconSizes : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(IconSizes, HeroStandsInsideTheShapeOfTheIcon) {
    const Case c = GetParam();
    GameIcon icon = GameIcon::Paint(c.size, c.shape);
    ASSERT_EQ(icon.size, c.size);
    ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(c.size) * c.size * 4);

    const float centre = c.size / 2.0f;
    int hero = 0, minX = c.size, maxX = -1, minY = c.size, maxY = -1;
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            Px p = At(icon, x, y);
            if (!IsHero(p)) continue;
            ++hero;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            if (c.shape == IconShape::Maskable) {
                // Inside the circle of 80 % of the width a phone may cut to.
                float dx = std::max(std::abs(x + 0.5f - centre), std::abs(x - 0.5f - centre));
                float dy = std::max(std::abs(y + 0.5f - centre), std::abs(y - 0.5f - centre));
                EXPECT_LE(std::hypot(dx, dy), 0.4f * c.size + 1.5f) << "hero pixel " << x << "," << y;
            }
        }
    }
    // He is there, takes a fair share of the picture, and is roughly centred.
    EXPECT_GT(hero, c.size * c.size / 12) << "too little of the hero";
    EXPECT_GE(maxX - minX + 1, c.size / 3);
    EXPECT_LE(std::abs((minX + maxX) / 2.0f - centre), c.size / 10.0f + 1.0f);

    if (c.shape == IconShape::Maskable) {
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) ASSERT_EQ(At(icon, x, y).a, 255) << x << "," << y;
    } else {
        // Rounded corners are see-through, the middle of every side is solid.
        for (auto [x, y] : {std::pair{0, 0}, {c.size - 1, 0}, {0, c.size - 1}, {c.size - 1, c.size - 1}})
            EXPECT_LT(At(icon, x, y).a, 16) << "corner " << x << "," << y;
        for (auto [x, y] : {std::pair{c.size / 2, 0}, {0, c.size / 2}, {c.size - 1, c.size / 2}, {c.size / 2, c.size - 1}})
            EXPECT_EQ(At(icon, x, y).a, 255) << "edge " << x << "," << y;
    }
    // Rows count from the bottom: the grass is at row 0, the sky at the top.
    Px bottom = At(icon, c.size / 2, 1), top = At(icon, c.size / 2, c.size - 2);
    EXPECT_TRUE(Near(bottom, SpriteFactory::GrassGreen) || Near(bottom, SpriteFactory::GrassDark));
    EXPECT_TRUE(Near(top, SpriteFactory::SkyBlue));
}

INSTANTIATE_TEST_SUITE_P(Icons, IconSizes,
                         ::testing::Values(Case{16, IconShape::Tile}, Case{22, IconShape::Tile}, Case{48, IconShape::Tile},
                                           Case{64, IconShape::Tile}, Case{128, IconShape::Tile},
                                           Case{512, IconShape::Tile}, Case{180, IconShape::Maskable},
                                           Case{192, IconShape::Maskable}, Case{512, IconShape::Maskable}));

TEST(Icon, SizesOutsideTheRangeGiveNoPicture) {
    for (int size : {0, -1, -512, GameIcon::MaxSize + 1}) {
        GameIcon icon = GameIcon::Paint(size, IconShape::Tile);
        EXPECT_TRUE(icon.rgba.empty()) << size;
        EXPECT_EQ(icon.size, 0) << size;
    }
    EXPECT_EQ(GameIcon::Paint(1, IconShape::Maskable).rgba.size(), 4u);
}

TEST(Icon, SamePictureEveryTime) {
    EXPECT_EQ(GameIcon::Paint(64, IconShape::Tile).rgba, GameIcon::Paint(64, IconShape::Tile).rgba);
}

TEST(Icon, TopDownPutsTheSkyFirst) {
    GameIcon icon = GameIcon::Paint(32, IconShape::Maskable);
    std::vector<std::uint8_t> top = icon.TopDown();
    ASSERT_EQ(top.size(), icon.rgba.size());
    const std::size_t row = 32 * 4;
    for (int y = 0; y < 32; ++y)
        EXPECT_TRUE(std::equal(top.begin() + y * row, top.begin() + (y + 1) * row,
                               icon.rgba.begin() + (31 - y) * row))
            << "row " << y;
    EXPECT_NE(top, icon.rgba);
    EXPECT_TRUE(GameIcon{}.TopDown().empty());
}
