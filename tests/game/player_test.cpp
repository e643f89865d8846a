// The hero: his stat block, his health (damage, heals, flash, events, cue), and
// the controller (input, walking, the arena's edge, volleys, mirroring, the
// second sprout, the run reset) together with the game flow's calls on him.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/CombatScene.h"
#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/Joystick.h"
#include "Scripts/OrbitPetals.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/compose/GameComposition.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Scene.h"
#include "support/SceneStepper.h"
#include "support/TestGame.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIRoot.h"

namespace {


class PlayerTest : public CombatScene {
protected:

    // The composed game: manager, sound, stick and hero (or hero and stick),
    // then a run started.
    void StartGame(Vec3 heroAt = {0, 0, 0}, bool stickAfterHero = false) {
        game = scene.CreateObject("Game")->AddBehaviour<GameManager>();
        sound = scene.CreateObject("Sound")->AddBehaviour<SoundManager>();
        sound->shootClip = Clip("shoot");
        sound->hurtClip = Clip("hurt");
        sound->loseClip = Clip("lose");
        sound->winClip = Clip("win");
        if (!stickAfterHero) stick = scene.CreateObject("Joystick")->AddBehaviour<Joystick>();
        heroObj = scene.CreateObject("Hero");
        hero = heroObj->AddBehaviour<PlayerController>();
        if (stickAfterHero) stick = scene.CreateObject("Joystick")->AddBehaviour<Joystick>();
        hero->joystick = stick;
        game->player = hero;
        host.Step();  // start steps: the game manager subscribes to the hero's death
        game->StartRun();
        heroObj->SetPosition(heroAt);
        audio->Clear();
    }
    EnemyBase* Spawn(Vec3 pos, float hp = 1000.0f) {
        EnemyBase* e = SpawnEnemy(pos, hp);
        e->contactDamage = 0.0f;
        return e;
    }
    std::size_t Flying() const {
        std::size_t n = 0;
        for (const auto& p : Projectile::Pool()) n += p && p->Object().ActiveSelf();
        return n;
    }
    int Plays(const char* clip) const {
        int n = 0;
        for (const auto& r : audio->Plays()) n += r.clipName == clip;
        return n;
    }
    void Keys(float h, float v) {
        host.BaseInput().axisHorizontal = h;
        host.BaseInput().axisVertical = v;
    }

    SceneStepper host{scene, Dt};
    GameManager* game = nullptr;
    SoundManager* sound = nullptr;
    Joystick* stick = nullptr;
    SceneObject* heroObj = nullptr;
    PlayerController* hero = nullptr;
};

}  // namespace

TEST_F(PlayerTest, StatsResetToTheRunsStartingValues) {
    auto* stats = scene.CreateObject("Stats")->AddBehaviour<PlayerStats>();
    EXPECT_EQ(stats->damage, 10.0f) << "the creation step resets";
    stats->damage = 99;
    stats->fireInterval = 0.1f;
    stats->projectileSpeed = 1;
    stats->moveSpeed = 1;
    stats->projectileCount = 4;
    stats->ricochetCount = 2;
    stats->pierceCount = 3;
    stats->seedScale = 3;
    stats->damageMult = 2;
    stats->fireSeeds = stats->iceSeeds = stats->secondSprout = true;
    stats->orbitingPetals = 5;
    stats->baseDamage = 12.0f;
    stats->ResetForRun();
    EXPECT_EQ(stats->damage, 12.0f);
    EXPECT_EQ(stats->fireInterval, 0.45f);
    EXPECT_EQ(stats->projectileSpeed, 12.0f);
    EXPECT_EQ(stats->moveSpeed, 5.2f);
    EXPECT_EQ(stats->projectileCount, 0);
    EXPECT_EQ(stats->ricochetCount, 0);
    EXPECT_EQ(stats->pierceCount, 0);
    EXPECT_EQ(stats->orbitingPetals, 0);
    EXPECT_EQ(stats->seedScale, 1.0f);
    EXPECT_EQ(stats->damageMult, 1.0f);
    EXPECT_FALSE(stats->fireSeeds);
    EXPECT_FALSE(stats->iceSeeds);
    EXPECT_FALSE(stats->secondSprout);
    stats->damageMult = 1.5f;
    EXPECT_EQ(stats->EffectiveDamage(), 18.0f);
}

TEST_F(PlayerTest, AKillingHitSetsZeroBeforeTheChangeEventThenDiesOnce) {
    auto* health = scene.CreateObject("Hero")->AddBehaviour<PlayerHealth>();
    EXPECT_EQ(health->currentHp, 100.0f);
    std::vector<float> seen;
    int deaths = 0;
    health->OnHealthChanged.Add([&] { seen.push_back(health->currentHp); });
    health->OnDeath.Add([&] {
        ++deaths;
        if (deaths == 1) {
            EXPECT_EQ(seen.size(), 2u) << "the change event comes first";
        }
    });
    health->TakeDamage(30.0f);
    health->TakeDamage(500.0f);
    health->TakeDamage(5.0f);
    EXPECT_EQ(seen, (std::vector<float>{70.0f, 0.0f}));
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(health->IsAlive());

    // A heal brings him back, and he can die again.
    health->Heal(6.0f);
    EXPECT_EQ(health->currentHp, 6.0f);
    health->TakeDamage(7.0f);
    EXPECT_EQ(deaths, 2);
    // Not-a-number is not a hit.
    health->ResetHealth();
    health->TakeDamage(std::nanf(""));
    EXPECT_EQ(health->currentHp, 100.0f);
}

TEST_F(PlayerTest, HealsCapAtMaxAndResetRestoresTheStartingMaximum) {
    auto* health = scene.CreateObject("Hero")->AddBehaviour<PlayerHealth>();
    int changes = 0;
    health->OnHealthChanged.Add([&] { ++changes; });
    health->currentHp = 98.0f;
    health->Heal(6.0f);
    EXPECT_EQ(health->currentHp, 100.0f);
    health->maxHp = 115.0f;  // hearty
    health->Heal(30.0f);
    EXPECT_EQ(health->currentHp, 115.0f);
    EXPECT_FLOAT_EQ(health->Fraction(), 1.0f);
    health->ResetHealth();
    EXPECT_EQ(health->maxHp, 100.0f);
    EXPECT_EQ(health->currentHp, 100.0f);
    EXPECT_EQ(changes, 3);
    health->maxHp = 0.0f;
    EXPECT_EQ(health->Fraction(), 0.0f);
    health->maxHp = 50.0f;
    EXPECT_EQ(health->Fraction(), 2.0f) << "not clamped";

    // Not-a-number heals nothing (a plain minimum would read it as a full heal).
    health->ResetHealth();
    health->TakeDamage(40.0f);
    health->Heal(std::nanf(""));
    EXPECT_EQ(health->currentHp, 60.0f);
}

TEST_F(PlayerTest, HitFlashTintsRedFor0_12SecondsWhateverTheComposition) {
    // Health first, renderer after: the renderer is found when the flash needs it.
    for (bool rendererFirst : {true, false}) {
        SceneObject* o = scene.CreateObject("Hero");
        SpriteRenderer* sr = nullptr;
        if (rendererFirst) sr = o->AddBehaviour<SpriteRenderer>();
        auto* health = o->AddBehaviour<PlayerHealth>();
        if (!rendererFirst) sr = o->AddBehaviour<SpriteRenderer>();
        scene.Step(0.0f);
        health->TakeDamage(1.0f);
        scene.Step(0.05f);
        EXPECT_EQ(sr->color, PlayerHealth::FlashColor) << "renderer first " << rendererFirst;
        scene.Step(0.05f);
        EXPECT_EQ(sr->color, PlayerHealth::FlashColor);
        health->TakeDamage(1.0f);  // restarts the 0.12 s
        scene.Step(0.1f);
        EXPECT_EQ(sr->color, PlayerHealth::FlashColor);
        scene.Step(0.03f);
        EXPECT_EQ(sr->color, Rgba::White());
    }
    // A step of exactly the flash's length ends it: red only while time is left.
    {
        SceneObject* o = scene.CreateObject("Hero");
        auto* sr = o->AddBehaviour<SpriteRenderer>();
        auto* health = o->AddBehaviour<PlayerHealth>();
        scene.Step(0.0f);
        health->TakeDamage(1.0f);
        scene.Step(PlayerHealth::FlashDuration);
        EXPECT_EQ(sr->color, Rgba::White());
    }
    // No renderer at all: no flash, no crash.
    auto* bare = scene.CreateObject("Bare")->AddBehaviour<PlayerHealth>();
    bare->TakeDamage(1.0f);
    scene.Step(0.2f);
    EXPECT_EQ(bare->currentHp, 99.0f);
}

TEST_F(PlayerTest, HitsPlayTheHurtCueOnlyWithASoundManager) {
    auto* health = scene.CreateObject("Hero")->AddBehaviour<PlayerHealth>();
    health->TakeDamage(1.0f);
    EXPECT_EQ(audio->TotalPlays(), 0u);
    auto* sm = scene.CreateObject("Sound")->AddBehaviour<SoundManager>();
    sm->hurtClip = Clip("hurt");
    health->TakeDamage(1.0f);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "hurt");
}

TEST_F(PlayerTest, CreationFindsOrAddsTheHerosParts) {
    SceneObject* composed = scene.CreateObject("Composed");
    auto* stats = composed->AddBehaviour<PlayerStats>();
    auto* sr = composed->AddBehaviour<SpriteRenderer>();
    auto* pc = composed->AddBehaviour<PlayerController>();
    EXPECT_EQ(PlayerController::Instance(), pc);
    EXPECT_EQ(pc->Stats(), stats);
    EXPECT_EQ(composed->GetBehaviour<SpriteRenderer>(), sr);
    EXPECT_EQ(sr->sprite, SpriteFactory::PlayerSprite());
    EXPECT_EQ(sr->sortingOrder, 3);
    ASSERT_NE(pc->Health(), nullptr);
    EXPECT_NE(composed->GetBehaviour<OrbitPetals>(), nullptr);
    EXPECT_EQ(pc->Facing(), Vec2(0, 1));
    EXPECT_FALSE(pc->IsMoving());
    // The hit flash reaches the renderer added after the health.
    pc->Health()->TakeDamage(1.0f);
    scene.Step(0.01f);
    EXPECT_EQ(sr->color, PlayerHealth::FlashColor);
}

TEST_F(PlayerTest, KeyboardWinsOverTheStickAndHalfDeflectionIsHalfSpeed) {
    // At 1920 × 1080 a UI unit is a pixel: 35 px is half the stick's travel.
    host.BaseInput().screenWidth = 1920;
    host.BaseInput().screenHeight = 1080;
    StartGame();
    const float stepAtFullSpeed = 5.2f * Dt;
    // A finger comes down in the left of the screen and moves 35 px right.
    const std::uint64_t down = host.FramesRun();
    host.SetScript([down](std::uint64_t frame, InputSnapshot& in) {
        in.touches.push_back({7, frame == down ? TouchPhase::Began : TouchPhase::Moved,
                              frame == down ? Vec2{200, 200} : Vec2{235, 200}});
    });
    host.Step();
    EXPECT_FALSE(hero->IsMoving()) << "no deflection in the touch-down frame";
    Vec3 before = heroObj->Position();
    host.Step();
    ASSERT_NEAR(stick->Direction().x, 0.5f, 1e-6f);
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_NEAR(heroObj->Position().x - before.x, 0.5f * stepAtFullSpeed, 1e-5f);

    // A key held at the same time: the key's direction is used.
    Keys(0.0f, -1.0f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(heroObj->Position().x, before.x, 1e-6f);
    EXPECT_NEAR(heroObj->Position().y - before.y, -stepAtFullSpeed, 1e-5f);
    EXPECT_EQ(hero->Facing(), Vec2(0, -1));

    // A key reading within 0.01 of centre leaves the stick in charge; just
    // beyond it the key wins, at its own small deflection.
    Keys(0.009f, 0.0f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(heroObj->Position().x - before.x, 0.5f * stepAtFullSpeed, 1e-5f);
    Keys(0.0f, 0.05f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(heroObj->Position().x, before.x, 1e-6f);
    EXPECT_NEAR(heroObj->Position().y - before.y, 0.05f * stepAtFullSpeed, 1e-6f);

    // Diagonal keys walk at moveSpeed, not 1.41 times it.
    host.SetScript(nullptr);
    Keys(1.0f, 1.0f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(Distance(heroObj->Position(), before), stepAtFullSpeed, 1e-5f);
}

TEST_F(PlayerTest, AgainstAWallHeStaysOnTheLimitAndDoesNotFire) {
    StartGame({7.4f, 4.4f, 0});
    Spawn({5, 3, 0});
    Keys(1.0f, 1.0f);
    for (int i = 0; i < 30; ++i) host.Step();
    EXPECT_EQ(heroObj->Position().x, 7.5f);
    EXPECT_EQ(heroObj->Position().y, 4.5f);
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_EQ(Flying(), 0u) << "moving and shooting exclude each other";
    Keys(-1.0f, -1.0f);
    heroObj->SetPosition({-7.4f, -4.4f, 0});
    for (int i = 0; i < 30; ++i) host.Step();
    EXPECT_EQ(heroObj->Position(), Vec3(-7.5f, -4.5f, 0));
    EXPECT_EQ(Flying(), 0u);
}

TEST_F(PlayerTest, StandingStillFiresOnlyAtAnEnemyWithin14Units) {
    StartGame({-7, 0, 0});
    EnemyBase* e = Spawn({7.1f, 0, 0});  // 14.1 away
    for (int i = 0; i < 30; ++i) host.Step();
    EXPECT_EQ(Flying(), 0u);
    EXPECT_EQ(Plays("shoot"), 0);
    e->Object().SetPosition({6.9f, 0, 0});
    host.Step();
    EXPECT_EQ(Flying(), 1u) << "fired in the first still frame that finds it in range";
    EXPECT_EQ(Plays("shoot"), 1);
    // The next volley comes 0.45 s later, not sooner.
    const std::size_t made = Projectile::Pool().size();
    int frames = 0;
    while (Projectile::Pool().size() == made && frames < 100) {
        host.Step();
        ++frames;
    }
    EXPECT_GE(frames, 26);  // 0.45 s at 60 frames a second, give or take rounding
    EXPECT_LE(frames, 28);
}

TEST_F(PlayerTest, WalkingFreezesTheFireTimer) {
    StartGame();
    Spawn({3, 0, 0});
    host.Step();
    ASSERT_EQ(Plays("shoot"), 1);
    for (int i = 0; i < 10; ++i) host.Step();  // 10 frames of the 27 of the interval
    Keys(0.0f, 1.0f);
    for (int i = 0; i < 60; ++i) host.Step();
    Keys(0.0f, 0.0f);
    for (int i = 0; i < 10; ++i) host.Step();
    EXPECT_EQ(Plays("shoot"), 1) << "a second of walking did not run the timer down";
    for (int i = 0; i < 10; ++i) host.Step();
    EXPECT_EQ(Plays("shoot"), 2);
}

TEST_F(PlayerTest, VolleysFanOutAroundTheTarget) {
    struct Case {
        int count;
        std::vector<float> offsets;
    };
    const Case cases[] = {
        {0, {0.0f}},
        {1, {-0.07f, 0.07f}},
        {2, {-0.14f, 0.0f, 0.14f}},
        {3, {-0.21f, -0.07f, 0.07f, 0.21f}},
    };
    StartGame({-1, 0.5f, 0});
    Spawn({4, 0.5f, 0});  // straight to the right
    for (const Case& c : cases) {
        Projectile::ClearAll();
        hero->Stats()->projectileCount = c.count;
        hero->Stats()->damageMult = 1.5f;
        hero->Stats()->projectileSpeed = 0.0f;  // keep them at the muzzle
        audio->Clear();
        // Wait out the fire timer standing still.
        for (int i = 0; i < 40 && Flying() == 0; ++i) host.Step();
        ASSERT_EQ(Flying(), c.offsets.size()) << "count " << c.count;
        std::size_t k = 0;
        for (const auto& ref : Projectile::Pool()) {
            Projectile* p = ref.Get();
            if (!p->Object().ActiveSelf()) continue;
            ASSERT_LT(k, c.offsets.size());
            const float a = c.offsets[k++];
            EXPECT_NEAR(p->Dir().x, std::cos(a), 1e-5f) << "count " << c.count;
            EXPECT_NEAR(p->Dir().y, std::sin(a), 1e-5f) << "count " << c.count;
            const Vec3 off = p->Object().Position() - heroObj->Position();
            EXPECT_NEAR(off.Magnitude(), 0.45f, 1e-5f);
            EXPECT_EQ(p->damage, 15.0f) << "damage x damageMult";
            EXPECT_TRUE(p->fromPlayer);
        }
        EXPECT_EQ(Plays("shoot"), 1) << "one sound per volley";
        hero->Stats()->damageMult = 1.0f;
    }
    EXPECT_EQ(hero->Facing(), Vec2(1, 0));
}

TEST_F(PlayerTest, MirrorsWhenWalkingOrFiringLeftAndKeepsItOtherwise) {
    StartGame();
    SpriteRenderer* sr = heroObj->GetBehaviour<SpriteRenderer>();
    Keys(-1.0f, 0.0f);
    host.Step();
    EXPECT_TRUE(sr->flipX);
    // Bobbing while walking: the phase runs at 10 radians a second, 5 % high.
    host.Step();
    host.Step();
    EXPECT_NEAR(heroObj->localScale.y, 1.0f + std::sin(10.0f * 3.0f * Dt) * 0.05f, 1e-6f);
    EXPECT_EQ(heroObj->localScale.x, 1.0f);
    Keys(0.0f, 0.0f);
    host.Step();
    EXPECT_TRUE(sr->flipX) << "standing with nothing to fire at keeps the mirroring";
    EXPECT_EQ(heroObj->localScale, Vec3(1, 1, 1));
    Keys(1.0f, 0.0f);
    host.Step();
    EXPECT_FALSE(sr->flipX);
    Keys(0.0f, 0.0f);
    Spawn(heroObj->Position() + Vec3{-3, 0.1f, 0});
    host.Step();
    host.Step();
    EXPECT_TRUE(sr->flipX) << "firing at a target to the left";
    EXPECT_LT(hero->Facing().x, 0.0f);
}

TEST_F(PlayerTest, OutsidePlayingOrDeadInputIsIgnored) {
    StartGame();
    Spawn({3, 0, 0});
    hero->Health()->TakeDamage(1000.0f);
    EXPECT_EQ(game->State(), GameState::GameOver);
    EXPECT_EQ(Plays("lose"), 1);
    Keys(1.0f, 0.0f);
    for (int i = 0; i < 30; ++i) host.Step();
    EXPECT_EQ(heroObj->Position(), Vec3(0, 0, 0));
    EXPECT_EQ(Flying(), 0u);

    game->BackToMenu();
    hero->Health()->ResetHealth();
    for (int i = 0; i < 30; ++i) host.Step();
    EXPECT_EQ(heroObj->Position(), Vec3(0, 0, 0)) << "the Menu state keeps him where he is";
}

TEST_F(PlayerTest, ARunRestoresTheHeroAndRemovesTheSprout) {
    StartGame({3, 3, 0});
    hero->Stats()->secondSprout = true;
    hero->Stats()->orbitingPetals = 2;
    hero->Stats()->moveSpeed = 9.0f;
    hero->Health()->maxHp = 115.0f;
    hero->Health()->TakeDamage(50.0f);
    host.Step();
    Ref<SceneObject> helper = hero->Helper();
    ASSERT_TRUE(helper.IsPresent());
    OrbitPetals* petals = heroObj->GetBehaviour<OrbitPetals>();
    ASSERT_EQ(petals->PetalCount(), 2u);
    // Projectiles still flying when the hero dies are cleared.
    Spawn({6, 3, 0});
    for (int i = 0; i < 5 && Flying() == 0; ++i) host.Step();
    ASSERT_GT(Flying(), 0u);
    hero->Health()->TakeDamage(1000.0f);
    EXPECT_EQ(Flying(), 0u);

    heroObj->SetActive(false);
    game->StartRun();
    EXPECT_TRUE(heroObj->ActiveSelf());
    EXPECT_EQ(heroObj->Position(), Vec3(0, -1.5f, 0));
    EXPECT_EQ(hero->Health()->currentHp, 100.0f);
    EXPECT_EQ(hero->Health()->maxHp, 100.0f);
    EXPECT_EQ(hero->Stats()->moveSpeed, 5.2f);
    EXPECT_FALSE(hero->Stats()->secondSprout);
    EXPECT_EQ(petals->PetalCount(), 0u);
    EXPECT_EQ(hero->Helper(), nullptr);
    host.Step();
    EXPECT_FALSE(helper.IsPresent());
    EXPECT_EQ(hero->Helper(), nullptr) << "not made again";

    // A cleared room heals 6.
    hero->Health()->TakeDamage(10.0f);
    game->OnRoomCleared();
    EXPECT_EQ(hero->Health()->currentHp, 96.0f);
}

// A movement axis that is not a number (or out of range) from a broken pad
// must not freeze the hero while the other axis is held.
TEST_F(PlayerTest, ABadKeyboardAxisCountsAsCentredOrItsEnd) {
    StartGame();
    const float step = 5.2f * Dt;
    Keys(1.0f, std::nanf(""));
    Vec3 before = heroObj->Position();
    host.Step();
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_NEAR(heroObj->Position().x - before.x, step, 1e-5f);
    EXPECT_EQ(heroObj->Position().y, before.y);

    Keys(-std::numeric_limits<float>::infinity(), 0.0f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(heroObj->Position().x - before.x, -step, 1e-5f);
    EXPECT_EQ(hero->Facing(), Vec2(-1, 0));
}

TEST_F(PlayerTest, ANewRunFiresWithoutWaitingOutTheLastInterval) {
    StartGame();
    Spawn({3, 0, 0});
    host.Step();
    ASSERT_EQ(Plays("shoot"), 1);
    game->StartRun();  // mid-interval: the fire timer starts again at 0
    heroObj->SetPosition({0, 0, 0});
    host.Step();
    EXPECT_EQ(Plays("shoot"), 2);
}

// The fire timer fires once it is no longer above 0: with an interval of 0.5 s
// and steps of 1/8 s the next volley comes in exactly the fourth still frame.
TEST_F(PlayerTest, TheNextVolleyComesWhenTheTimerReachesExactlyZero) {
    StartGame();
    hero->Stats()->fireInterval = 0.5f;
    Spawn({3, 0, 0});
    host.Step();
    ASSERT_EQ(Plays("shoot"), 1);
    for (int i = 0; i < 3; ++i) scene.Step(0.125f);
    EXPECT_EQ(Plays("shoot"), 1);
    scene.Step(0.125f);
    EXPECT_EQ(Plays("shoot"), 2);
}

// A drag steers the hero in the frame it is made, as a key does, whichever of
// the two frame steps comes first: the hero brings the stick up to date
// before reading it.
namespace {
class PlayerDragTest : public PlayerTest, public ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(PlayerDragTest, ADragMovesTheHeroInTheFrameItIsMade) {
    host.BaseInput().screenWidth = 1920;
    host.BaseInput().screenHeight = 1080;
    StartGame({0, 0, 0}, /*stickAfterHero=*/GetParam());
    const float stepAtFullSpeed = 5.2f * Dt;
    Vec2 finger{200, 200};
    bool down = true;
    host.SetScript([&](std::uint64_t, InputSnapshot& in) {
        in.touches.push_back({7, down ? TouchPhase::Began : TouchPhase::Moved, finger});
    });
    host.Step();
    EXPECT_FALSE(hero->IsMoving()) << "no deflection in the touch-down frame";

    // Dragged 35 px right: half speed in this very frame.
    down = false;
    finger = {235, 200};
    Vec3 before = heroObj->Position();
    host.Step();
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_NEAR(heroObj->Position().x - before.x, 0.5f * stepAtFullSpeed, 1e-5f);

    // Back to the centre: he stops in this frame.
    finger = {200, 200};
    before = heroObj->Position();
    host.Step();
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_EQ(heroObj->Position(), before);

    // The same as a key, which has always moved him at once.
    host.SetScript(nullptr);
    Keys(0.5f, 0.0f);
    before = heroObj->Position();
    host.Step();
    EXPECT_NEAR(heroObj->Position().x - before.x, 0.5f * stepAtFullSpeed, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(EitherCompositionOrder, PlayerDragTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "StickAfterHero" : "StickBeforeHero";
                         });

// The game as every host composes it: the stick's object comes after the hero's.
TEST(PlayerComposed, InTheComposedGameADragMovesTheHeroInTheSameFrame) {
    MemoryPreferences store;
    TestGame t(&store);
    HeadlessHost& host = t.host;
    const ComposedGame& composed = t.game;
    host.Step();
    composed.gameManager->StartRun();
    host.Step();
    ASSERT_EQ(composed.gameManager->State(), GameState::Playing);
    const float s = UIRoot::ScaleFor(host.BaseInput().screenWidth, host.BaseInput().screenHeight);
    Vec2 finger{200, 200};
    bool down = true;
    host.SetScript([&](std::uint64_t, InputSnapshot& in) {
        in.touches.push_back({4, down ? TouchPhase::Began : TouchPhase::Moved, finger});
    });
    host.Step();
    SceneObject& heroObject = composed.hero->Object();
    const Vec3 before = heroObject.Position();
    down = false;
    finger = {200 + 70.0f * s, 200};  // the whole travel, 70 units
    host.Step();
    EXPECT_NEAR(composed.joystick->Direction().x, 1.0f, 1e-5f);
    EXPECT_NEAR(heroObject.Position().x - before.x, 5.2f * host.FixedDelta(), 1e-5f) << "full speed in the frame of the drag";
}
