// The arena's scenery and the camera that leans towards the hero.
#include <gtest/gtest.h>

#include <set>

#include "Scripts/ArenaView.h"
#include "Scripts/CameraFollow.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

namespace {

// The first flower of the fixed layout, worked out independently from the
// subtractive generator with seed 20261129 (x = (a*2-1)*7.3, y = (b*2-1)*4.3).
constexpr float kFirstFlowerX = -1.3155355f;
// The generator's second draw: b is about 0.2793, and (0.5586 - 1) * 4.3 is about -1.898.
constexpr float kFirstFlowerY = -1.8978547f;

// What identifies one flower, held by value so it outlives the scene it was read from. The sprite
// is kept as its key, not its pointer, because the layout test clears the sprite cache between two
// builds.
struct FlowerFacts {
    Vec3 pos;
    float scale;
    float rotation;
    std::string key;
    bool operator==(const FlowerFacts&) const = default;
};

// Builds an arena in a scene of its own and copies the flowers out in child order before that
// scene is destroyed on return. No frame is stepped: the children are there once the behaviour is
// added.
std::vector<FlowerFacts> BuildAndRead() {
    Scene scene;
    SceneObject* arena = scene.CreateObject("Arena");
    arena->AddBehaviour<ArenaView>();
    std::vector<FlowerFacts> out;
    for (SceneObject* c : arena->Children()) {
        if (c->Name() != "FlowerDeco") continue;
        auto* sr = c->GetBehaviour<SpriteRenderer>();
        out.push_back({c->Position(), c->localScale.x, c->localRotation, SpriteFactory::KeyOf(sr->sprite.get())});
    }
    return out;
}

}  // namespace

TEST(ArenaView, BuildsFloorFourBarsAndTwentySixFlowers) {
    Scene scene;
    SceneObject* arena = scene.CreateObject("Arena");
    arena->AddBehaviour<ArenaView>();
    // 1 floor + 4 bars + 26 flowers; any other extra child fails here even if its name is not
    // counted below.
    ASSERT_EQ(arena->Children().size(), 31u);
    int floors = 0, bars = 0, flowers = 0;
    for (SceneObject* c : arena->Children()) {
        auto* sr = c->GetBehaviour<SpriteRenderer>();
        ASSERT_NE(sr, nullptr) << c->Name();
        if (c->Name() == "Floor") {
            ++floors;
            EXPECT_EQ(sr->sortingOrder, -10);
            EXPECT_EQ(sr->drawMode, SpriteDrawMode::Tiled);
            EXPECT_EQ(sr->size, (Vec2{16.0f, 10.0f}));
            EXPECT_EQ(sr->sprite, SpriteFactory::FloorSprite());
            EXPECT_EQ(c->Position(), (Vec3{0, 0, 0}));
        } else if (c->Name() == "Border") {
            ++bars;
            EXPECT_EQ(sr->sortingOrder, -9);
            EXPECT_EQ(sr->sprite, SpriteFactory::Solid(SpriteFactory::Cream));
        } else if (c->Name() == "FlowerDeco") {
            ++flowers;
            EXPECT_EQ(sr->sortingOrder, -8);
        }
    }
    EXPECT_EQ(floors, 1);
    EXPECT_EQ(bars, 4);
    EXPECT_EQ(flowers, 26);
    // The bars in their order: top, bottom, left, right.
    const std::vector<std::pair<Vec3, Vec3>> expected = {
        {{0, 5.175f, 0}, {16.7f, 0.35f, 1}},
        {{0, -5.175f, 0}, {16.7f, 0.35f, 1}},
        {{-8.175f, 0, 0}, {0.35f, 10, 1}},
        {{8.175f, 0, 0}, {0.35f, 10, 1}},
    };
    // The numbers follow from the 16 by 10 floor and bars 0.35 thick. Centres lie half a bar
    // outside the edge, at 5 + 0.175 and 8 + 0.175, and the top and bottom bars are 16 + 2 * 0.35
    // = 16.7 long to fill the corners.
    std::size_t i = 0;
    for (SceneObject* c : arena->Children()) {
        if (c->Name() != "Border") continue;
        EXPECT_EQ(c->Position(), expected[i].first) << "bar " << i;
        EXPECT_EQ(c->localScale, expected[i].second) << "bar " << i;
        ++i;
    }
}

TEST(ArenaView, FlowerLayoutIsTheSameEveryRunAndInsideItsBox) {
    std::vector<FlowerFacts> first = BuildAndRead();
    // Makes the second build start without cached sprites, so equal layouts cannot depend on what
    // the first build left there.
    SpriteFactory::ResetCacheForTests();
    std::vector<FlowerFacts> second = BuildAndRead();
    ASSERT_EQ(first.size(), 26u);
    // Compares every float exactly and in order, so one draw more or less, or two swapped, shows
    // up.
    EXPECT_EQ(first, second);
    std::set<std::string> colours;
    for (const FlowerFacts& f : first) {
        EXPECT_GE(f.pos.x, -7.3f);
        EXPECT_LT(f.pos.x, 7.3f);
        EXPECT_GE(f.pos.y, -4.3f);
        EXPECT_LT(f.pos.y, 4.3f);
        EXPECT_EQ(f.pos.z, 0.0f);
        EXPECT_GE(f.scale, 0.35f);
        EXPECT_LT(f.scale, 0.65f);
        EXPECT_GE(f.rotation, 0.0f);
        EXPECT_LT(f.rotation, 360.0f);
        colours.insert(f.key);
    }
    EXPECT_GE(colours.size(), 3u) << "the four colours are drawn at random; 26 flowers show most of them";
    // Pinned from the fixed-seed generator: a change to the draw order shows here.
    EXPECT_NEAR(first[0].pos.x, kFirstFlowerX, 1e-4f);
    EXPECT_NEAR(first[0].pos.y, kFirstFlowerY, 1e-4f);
}

TEST(CameraFollow, SetsUpCameraAndStaysWithoutTarget) {
    Scene scene;
    SceneObject* camObj = scene.CreateObject("Camera");
    auto* cam = camObj->AddBehaviour<Camera>();
    camObj->AddBehaviour<CameraFollow>();
    // Read before any step, so the set-up must happen while CameraFollow is being added. That is
    // why the Camera goes on the object first.
    EXPECT_FLOAT_EQ(cam->orthographicSize, 6.2f);
    EXPECT_EQ(cam->backgroundColor, SpriteFactory::SkyBlue);
    for (int i = 0; i < 30; ++i) scene.Step(0.1f);
    EXPECT_EQ(camObj->Position(), (Vec3{0, 0, -10}));
}

TEST(CameraFollow, LeansTowardsHeroEasedAndClamped) {
    struct Case {
        Vec3 hero;
        float dt;
        Vec3 expected;  // after one frame from (0, 0, -10)
    };
    // The point aimed at is 0.35 of the hero's position, held within 1.6 and 1.1: x 8 gives 2.8,
    // cut to 1.6, while x 2 gives 0.7. The share covered is 5 * dt, at most 1, so 0.02 s covers
    // 0.1 and x reaches 0.07.
    const Case cases[] = {
        {{8, 5, 0}, 0.25f, {1.6f, 1.1f, -10}},        // clamped; a long frame lands on the point
        {{2, -1, 0}, 0.25f, {0.7f, -0.35f, -10}},
        {{2, -1, 0}, 0.02f, {0.07f, -0.035f, -10}},    // 10 % of the way
        {{-8, -5, 0}, 1.0f, {-1.6f, -1.1f, -10}},
    };
    for (const Case& c : cases) {
        // A new scene per case, since each expected value counts from the camera's starting place.
        Scene scene;
        SceneObject* hero = scene.CreateObject("Hero");
        hero->SetPosition(c.hero);
        SceneObject* camObj = scene.CreateObject("Camera");  // no camera: still follows
        camObj->AddBehaviour<CameraFollow>()->target = hero;
        scene.Step(c.dt);
        Vec3 p = camObj->Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << "hero " << c.hero.x << "," << c.hero.y << " dt " << c.dt;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_FLOAT_EQ(p.z, -10.0f);
    }
}
