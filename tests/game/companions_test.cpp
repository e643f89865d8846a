// The companions: the orbiting petals (count, ring, hits, cooldown) and the
// second sprout (following, range, plain seeds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "support/CombatScene.h"
#include "Scripts/AbilityDraft.h"
#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/OrbitPetals.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/SecondSprout.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/compose/GameComposition.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/UIRoot.h"

namespace {

class CompanionsTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        game = scene.CreateObject("Game")->AddBehaviour<GameManager>();
        heroObj = scene.CreateObject("Hero");
        hero = heroObj->AddBehaviour<PlayerController>();
        stats = hero->Stats();
        petals = heroObj->GetBehaviour<OrbitPetals>();
        game->player = hero;
    }

    EnemyBase* Spawn(Vec3 pos, float hp = 1000.0f) { return SpawnEnemy(pos, hp); }

    GameManager* game = nullptr;
    SceneObject* heroObj = nullptr;
    PlayerController* hero = nullptr;
    PlayerStats* stats = nullptr;
    OrbitPetals* petals = nullptr;
};

}  // namespace

TEST_F(CompanionsTest, PetalsFollowTheStatBlockNewestRemovedFirst) {
    ASSERT_NE(petals, nullptr) << "the hero adds the petal companion";
    Step();
    EXPECT_EQ(petals->PetalCount(), 0u);
    stats->orbitingPetals = 3;
    Step();
    ASSERT_EQ(petals->PetalCount(), 3u);
    SceneObject* p0 = petals->Petal(0);
    SceneObject* p1 = petals->Petal(1);
    Ref<SceneObject> p2 = petals->Petal(2);
    EXPECT_EQ(p0->Name(), "OrbitPetal");
    EXPECT_EQ(p0->Parent(), nullptr) << "petals live at the scene root";
    SpriteRenderer* sr = p0->GetBehaviour<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->sprite, SpriteFactory::PetalSprite());
    EXPECT_EQ(sr->sortingOrder, 4);
    EXPECT_EQ(p0->localScale, Vec3(0.8f, 0.8f, 0.8f));

    stats->orbitingPetals = 2;
    Step();
    EXPECT_EQ(petals->PetalCount(), 2u);
    EXPECT_EQ(petals->Petal(0), p0);
    EXPECT_EQ(petals->Petal(1), p1);
    EXPECT_FALSE(p2.IsPresent()) << "the newest petal went";

    stats->orbitingPetals = -4;  // nonsense counts as none
    Step();
    EXPECT_EQ(petals->PetalCount(), 0u);
}

TEST_F(CompanionsTest, ThreePetalsSit120DegreesApartAndTurnOnceEvery2_42Seconds) {
    heroObj->SetPosition({1, -1, 0});
    stats->orbitingPetals = 3;
    Step(0.1f);
    const Vec3 c = heroObj->Position();
    const float a0 = petals->Angle();
    EXPECT_NEAR(a0, 0.26f, 1e-5f);
    for (std::size_t i = 0; i < 3; ++i) {
        SceneObject* p = petals->Petal(i);
        const float a = a0 + static_cast<float>(i) * 2.0f * Pi / 3.0f;
        EXPECT_NEAR(p->Position().x, c.x + std::cos(a) * 1.15f, 1e-5f);
        EXPECT_NEAR(p->Position().y, c.y + std::sin(a) * 1.15f, 1e-5f);
        EXPECT_NEAR(Distance(p->Position(), c), 1.15f, 1e-5f);
        EXPECT_NEAR(p->Rotation(), a * Rad2Deg, 1e-3f);
    }
    const Vec3 d0 = petals->Petal(0)->Position() - c;
    const Vec3 d1 = petals->Petal(1)->Position() - c;
    const float cosBetween = (d0.x * d1.x + d0.y * d1.y) / (1.15f * 1.15f);
    EXPECT_NEAR(std::acos(cosBetween) * Rad2Deg, 120.0f, 1e-3f);

    // 2π / 2.6 = 2.42 s for a full turn.
    const Vec3 start = petals->Petal(0)->Position();
    const float period = 2.0f * Pi / 2.6f;
    EXPECT_NEAR(period, 2.4166f, 1e-3f);
    for (int i = 0; i < 100; ++i) Step(period / 100.0f);
    EXPECT_NEAR(petals->Angle() - a0, 2.0f * Pi, 1e-4f);
    EXPECT_NEAR(petals->Petal(0)->Position().x, start.x, 1e-4f);
    EXPECT_NEAR(petals->Petal(0)->Position().y, start.y, 1e-4f);
}

TEST_F(CompanionsTest, AnEnemyTouchedByTwoPetalsIsHurtOnceThenEvery0_45Seconds) {
    petals->orbitSpeed = 0.0f;
    stats->orbitingPetals = 2;  // at (1.15, 0) and (-1.15, 0)
    stats->fireSeeds = true;    // the seeds' power-ups do not reach the petals
    // Reach 0.8 from each: an enemy at the centre of a wide ring touches both.
    EnemyBase* e = Spawn({0, 0, 0});
    e->HitRadius = 1.2f;
    Step(0.05f);
    EXPECT_FLOAT_EQ(1000.0f - e->currentHp, 6.0f);
    ASSERT_EQ(DamageNumber::Pool().size(), 1u);
    WorldText* label = DamageNumber::Pool()[0]->Label();
    EXPECT_EQ(label->text, "6");
    EXPECT_EQ(label->color.r, 1.0f);
    EXPECT_EQ(label->color.g, 1.0f) << "white: no burn, no slow";
    EXPECT_EQ(label->color.b, 1.0f);
    EXPECT_LE(e->BurnTimeLeft(), 0.0f);

    // Time 0.05 -> cooldown until 0.5. Frames at 0.1 .. 0.45 do nothing.
    for (int i = 0; i < 8; ++i) Step(0.05f);
    EXPECT_FLOAT_EQ(1000.0f - e->currentHp, 6.0f);
    Step(0.05f);  // time 0.5: no longer later than now
    EXPECT_FLOAT_EQ(1000.0f - e->currentHp, 12.0f);
}

TEST_F(CompanionsTest, PetalReachIsHitRadiusPlus0_35Inclusive) {
    petals->orbitSpeed = 0.0f;
    stats->orbitingPetals = 1;  // at (1.15, 0)
    const float reach = 0.45f + OrbitPetals::PetalReach;
    EnemyBase* touching = Spawn({1.15f, reach, 0});
    EnemyBase* apart = Spawn({1.15f, -std::nextafter(reach, 2.0f), 0});
    Step();
    Step();
    EXPECT_FLOAT_EQ(1000.0f - touching->currentHp, 6.0f);
    EXPECT_FLOAT_EQ(1000.0f - apart->currentHp, 0.0f);
}

TEST_F(CompanionsTest, PetalsHurtInEveryStateAlsoAfterTheHerosDeath) {
    SceneObject* ui = scene.CreateObject("UI");
    ui->AddBehaviour<UIRoot>();
    AbilityDraft* draft = scene.CreateObject("AbilityDraft", ui)->AddBehaviour<AbilityDraft>();
    petals->orbitSpeed = 0.0f;
    for (GameState wanted : {GameState::Draft, GameState::GameOver}) {
        game->draft = wanted == GameState::Draft ? draft : nullptr;
        game->StartRun();  // resets the hero and the cooldowns: set the petal again
        stats->orbitingPetals = 1;
        if (wanted == GameState::Draft)
            game->OnRoomCleared();
        else
            hero->Health()->TakeDamage(1000.0f);
        ASSERT_EQ(game->State(), wanted);
        EnemyBase* e = Spawn(heroObj->Position() + Vec3{1.15f, 0.2f, 0}, 100.0f);
        for (int i = 0; i < 20; ++i) Step(0.1f);
        // Hurt in the frame it registers, then in every fifth frame of 0.1 s:
        // the first one after its 0.45 s cooldown. Two seconds hold four hits.
        EXPECT_FLOAT_EQ(100.0f - e->currentHp, 24.0f) << "state " << static_cast<int>(wanted);
        e->Object().Destroy();
        Step(0.0f);
    }
}

TEST_F(CompanionsTest, ANewEnemyWhereAHurtOneDiedStartsWithoutACooldown) {
    petals->orbitSpeed = 0.0f;
    stats->orbitingPetals = 1;
    Ref<EnemyBase> first = Spawn({1.15f, 0, 0}, 5.0f);
    Step();
    ASSERT_FALSE(first.IsPresent()) << "killed by its first petal hit, freed at the end of that frame";
    EnemyBase* second = Spawn({1.15f, 0, 0}, 100.0f);
    Step();  // registers and is touched well within the dead one's 0.45 s
    EXPECT_FLOAT_EQ(100.0f - second->currentHp, 6.0f);
}

TEST_F(CompanionsTest, ClearAllRemovesPetalsAndForgetsCooldowns) {
    petals->orbitSpeed = 0.0f;
    stats->orbitingPetals = 1;
    EnemyBase* e = Spawn({1.15f, 0, 0});
    Step();
    ASSERT_FLOAT_EQ(1000.0f - e->currentHp, 6.0f);
    Ref<SceneObject> petal = petals->Petal(0);
    petals->ClearAll();
    EXPECT_EQ(petals->PetalCount(), 0u);
    Step();
    EXPECT_FALSE(petal.IsPresent());
    // The stat still asks for one: it comes back, and the old cooldown is gone.
    EXPECT_EQ(petals->PetalCount(), 1u);
    EXPECT_FLOAT_EQ(1000.0f - e->currentHp, 12.0f);
}

TEST_F(CompanionsTest, SecondSproutFollowsInEveryStateButShootsOnlyInPlaying) {
    stats->secondSprout = true;
    game->StartRun();
    stats->secondSprout = true;  // a power-up taken after the run's reset
    Step();
    SceneObject* helper = hero->Helper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Name(), "SecondSprout");
    SecondSprout* sprout = helper->GetBehaviour<SecondSprout>();
    ASSERT_NE(sprout, nullptr);
    SpriteRenderer* sr = helper->GetBehaviour<SpriteRenderer>();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->sprite, SpriteFactory::HelperSprite());
    EXPECT_EQ(sr->sortingOrder, 3);
    EXPECT_EQ(helper->localScale, Vec3(0.6f, 0.6f, 0.6f));

    // Following: converges on hero + (-0.85, 0.55 ± 0.12).
    heroObj->SetPosition({2, 1, 0});
    for (int i = 0; i < 120; ++i) Step();
    const Vec3 gap = helper->Position() - heroObj->Position();
    EXPECT_NEAR(gap.x, -0.85f, 0.01f);
    EXPECT_NEAR(gap.y, 0.55f, 0.13f);

    // Outside Playing it follows but does not shoot.
    hero->Health()->TakeDamage(1000.0f);
    ASSERT_EQ(game->State(), GameState::GameOver);
    Spawn({0, 1.55f, 0});
    heroObj->SetPosition({0, 0, 0});
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(helper->Position().x, -0.85f, 0.05f);
    EXPECT_TRUE(Projectile::Pool().empty());
}

TEST_F(CompanionsTest, SecondSproutShootsPlainSeedsAtEnemiesWithin9Units) {
    game->StartRun();
    // A hero with every seed power-up, sitting dead so that every shot is the
    // sprout's; it still follows him.
    heroObj->SetPosition({-4.15f, -3.55f, 0});
    hero->Health()->currentHp = 0.0f;
    stats->pierceCount = 3;
    stats->ricochetCount = 2;
    stats->fireSeeds = true;
    stats->iceSeeds = true;
    stats->seedScale = 2.0f;
    stats->damage = 50.0f;
    SceneObject* helper = scene.CreateObject("SecondSprout");
    SecondSprout* sprout = helper->AddBehaviour<SecondSprout>();
    EXPECT_EQ(sprout->fireInterval, 0.7f);
    helper->SetPosition({-5.0f, -3.0f, 0});
    EnemyBase* tooFar = Spawn({3.0f, 1.3f, 0});  // 9.08 away
    for (int i = 0; i < 10; ++i) Step(0.0f);
    EXPECT_TRUE(Projectile::Pool().empty()) << "beyond 9 units nothing is shot";
    tooFar->Object().Destroy();
    EnemyBase* target = Spawn({-5.0f, 4.5f, 0});  // 7.5 straight up
    Step(0.0f);
    Step(0.0f);
    ASSERT_EQ(Projectile::Pool().size(), 1u);
    Projectile* seed = Projectile::Pool()[0].Get();
    EXPECT_EQ(seed->Object().Position(), Vec3(-5.0f, -3.0f, 0)) << "fired from the sprout itself";
    EXPECT_EQ(seed->damage, 4.0f);
    EXPECT_EQ(seed->speed, 10.0f);
    EXPECT_TRUE(seed->fromPlayer);
    EXPECT_FALSE(seed->applyBurn);
    EXPECT_FALSE(seed->applySlow);
    EXPECT_EQ(seed->pierceLeft, 0);
    EXPECT_EQ(seed->ricochetLeft, 0);
    EXPECT_FLOAT_EQ(seed->HitRadius(), 0.32f);
    EXPECT_FLOAT_EQ(seed->Object().localScale.x, 0.55f);
    EXPECT_EQ(seed->Renderer()->sprite, SpriteFactory::SeedSprite(SpriteFactory::SunYellow));
    EXPECT_NEAR(seed->Dir().x, 0.0f, 1e-5f);
    EXPECT_NEAR(seed->Dir().y, 1.0f, 1e-5f);
    EXPECT_TRUE(audio->Plays().empty()) << "no sound for the sprout's seeds";

    // One shot every 0.7 s: 140 frames of 0.05 s hold exactly ten, whichever
    // frame the timer's rounding lands on.
    Projectile::ClearAll();
    std::vector<float> lastLife;
    int shots = 0;
    for (int i = 0; i < 140; ++i) {
        Step(0.05f);
        const auto& pool = Projectile::Pool();
        for (std::size_t k = 0; k < pool.size(); ++k) {
            const float lifeNow = pool[k]->Object().ActiveSelf() ? pool[k]->LifeLeft() : 0.0f;
            if (k >= lastLife.size()) lastLife.push_back(0.0f);
            if (lifeNow > lastLife[k]) ++shots;  // a fresh Fire
            lastLife[k] = lifeNow;
        }
    }
    EXPECT_EQ(shots, 10);
    EXPECT_NEAR(1000.0f - target->currentHp, 4.0f * (1 + 9), 4.0f * 2) << "4 damage a seed";
    EXPECT_EQ(std::fmod(1000.0f - target->currentHp, 4.0f), 0.0f);
}

TEST_F(CompanionsTest, HeroMakesAndRemovesTheSproutWithTheFlag) {
    game->StartRun();
    Step();
    EXPECT_EQ(hero->Helper(), nullptr);
    stats->secondSprout = true;
    Step();
    Ref<SceneObject> helper = hero->Helper();
    ASSERT_TRUE(helper.IsPresent());
    EXPECT_EQ(helper->Position(), heroObj->Position() + PlayerController::HelperOffset);
    Step();
    EXPECT_EQ(hero->Helper(), helper.Get()) << "made once";
    stats->secondSprout = false;
    Step();
    EXPECT_EQ(hero->Helper(), nullptr);
    EXPECT_FALSE(helper.IsPresent());
}

// Petals and the sprout live at the scene root; without this they would stay
// frozen in the arena once their hero is gone.
TEST_F(CompanionsTest, ADestroyedHeroTakesHisPetalsAndSproutWithHim) {
    game->StartRun();
    stats->orbitingPetals = 2;
    stats->secondSprout = true;
    Step();
    ASSERT_EQ(petals->PetalCount(), 2u);
    Ref<SceneObject> p0 = petals->Petal(0);
    Ref<SceneObject> p1 = petals->Petal(1);
    Ref<SceneObject> helper = hero->Helper();
    ASSERT_TRUE(helper.IsPresent());
    heroObj->Destroy();
    Step();
    EXPECT_FALSE(p0.IsPresent());
    EXPECT_FALSE(p1.IsPresent());
    EXPECT_FALSE(helper.IsPresent());
    EXPECT_EQ(PlayerController::Instance(), nullptr);
    Step();  // nothing left that looks for him
}

// The hero's parts may be composed in any order: petals put on before the
// stat block still follow it.
TEST_F(CompanionsTest, PetalsComposedBeforeTheStatBlockStillFollowIt) {
    SceneObject* composed = scene.CreateObject("Composed");
    auto* early = composed->AddBehaviour<OrbitPetals>();
    auto* pc = composed->AddBehaviour<PlayerController>();
    pc->Stats()->orbitingPetals = 2;
    Step();
    EXPECT_EQ(early->PetalCount(), 2u);
}

// Each frame the sprout closes 6 × dt of the gap to its bobbing spot, up and
// to the left of the hero, 0.12 units up and down at 3 radians a second.
TEST_F(CompanionsTest, SecondSproutClosesSixTimesDeltaOfTheGapToItsBobbingSpot) {
    heroObj->SetPosition({2, 1, 0});
    SceneObject* helper = scene.CreateObject("SecondSprout");
    helper->AddBehaviour<SecondSprout>();
    Step(0.0f);
    Vec3 expected = helper->Position();
    float phase = 0.0f;
    for (float dt : {0.1f, 0.1f, 0.05f, 0.3f}) {
        Step(dt);
        phase += 3.0f * dt;
        const Vec3 spot = heroObj->Position() + Vec3{-0.85f, 0.55f + std::sin(phase) * 0.12f, 0};
        expected += (spot - expected) * std::min(6.0f * dt, 1.0f);
        EXPECT_NEAR(helper->Position().x, expected.x, 1e-5f) << "dt " << dt;
        EXPECT_NEAR(helper->Position().y, expected.y, 1e-5f) << "dt " << dt;
    }
}

// The sprout's timer is set to its interval at each shot, so a long wait with
// nothing in range does not bank shots for later.
TEST_F(CompanionsTest, SecondSproutBanksNoShotsWhileNothingIsInRange) {
    game->StartRun();
    hero->Health()->currentHp = 0.0f;  // only the sprout shoots
    heroObj->SetPosition({0, 0, 0});
    SceneObject* helper = scene.CreateObject("SecondSprout");
    helper->AddBehaviour<SecondSprout>();
    helper->SetPosition(PlayerController::HelperOffset);
    for (int i = 0; i < 30; ++i) Step(0.1f);  // three seconds of nothing to shoot
    EXPECT_TRUE(Projectile::Pool().empty());
    EnemyBase* e = Spawn({-0.85f, 5.0f, 0}, 100.0f);
    for (int i = 0; i < 6; ++i) Step(0.1f);  // 0.6 s: the first shot and no second
    EXPECT_EQ(Projectile::Pool().size(), 1u);
    EXPECT_FLOAT_EQ(100.0f - e->currentHp, 4.0f);
}
