// The enemy base: the registry and the nearest-enemy search, hits with burn,
// slow and flash, damage numbers, contact with the hero, the arena clamp, the
// state gate and the single death payout.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/CombatScene.h"
#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/SoundManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace {

// An enemy that walks towards a fixed point, so slow and clamp can be seen.
class Walker : public EnemyBase {
public:
    Vec3 goal{};
    // Off by default, so a plain Walker stays where it was spawned and distances in the tests stay
    // fixed.
    bool walk = false;
    // Lets a test see whether the base class ran the behaviour at all, even for a Walker that does
    // not move.
    int behaveCalls = 0;
    // Passes the base's speed factor on to the tests; it is 1 when no slow is running.
    float SpeedFactorNow() const { return SpeedFactor(); }

protected:
    void Behave() override {
        // Counted before the walk check, so standing Walkers count as well.
        ++behaveCalls;
        if (walk) MoveToward(goal, moveSpeed);
    }
};

// Adds a started run to the combat scene. Hero and sound are left out and added by the tests that
// need them; a Walker heads for its own goal, so it moves without a hero.
class EnemyBaseTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        game = scene.CreateObject("Game")->AddBehaviour<GameManager>();
        // Enemies act only while the game is Playing, so without a started run the movement, burn
        // and contact tests would see nothing happen.
        game->StartRun();
    }

    // Nothing is registered yet on return. Tests change the settings they need and then step,
    // which runs the start step.
    Walker* Spawn(Vec3 pos, float hp = 30.0f) { return SpawnEnemy<Walker>(pos, hp); }
    void AddSound() {
        auto* sm = scene.CreateObject("Sound")->AddBehaviour<SoundManager>();
        sm->enemyDownClip = Clip("enemy_down");
        sm->hurtClip = Clip("hurt");
    }
    // The position is set before the controller is attached, so the hero does not begin at another
    // spot.
    PlayerController* AddHero(Vec3 pos) {
        SceneObject* o = scene.CreateObject("Hero");
        o->SetPosition(pos);
        return o->AddBehaviour<PlayerController>();
    }
    // Counts the pool entries that are active at the moment; the pool's size alone would include
    // labels that are no longer showing.
    std::size_t ShowingPopups() const {
        std::size_t n = 0;
        for (const auto& p : DamageNumber::Pool())
            if (p && p->Object().ActiveSelf()) ++n;
        return n;
    }

    GameManager* game = nullptr;
};

}  // namespace

TEST_F(EnemyBaseTest, JoinsTheRegistryAtItsStartStepAndLeavesAtDestruction) {
    Walker* a = Spawn({1, 0, 0});
    // The spawner can still change the settings at this point; the start step then fills in the
    // hit points.
    EXPECT_EQ(a->currentHp, 0.0f) << "hit points are set at the start step, after the spawner's settings";
    EXPECT_TRUE(EnemyBase::All.empty());
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 14.0f), nullptr) << "not targetable before its start step";
    ASSERT_NE(a->Object().GetBehaviour<SpriteRenderer>(), nullptr);
    EXPECT_EQ(a->Object().GetBehaviour<SpriteRenderer>()->sortingOrder, 2);

    Step();
    ASSERT_EQ(EnemyBase::All.size(), 1u);
    EXPECT_EQ(a->currentHp, 30.0f);
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 14.0f), a);

    Walker* b = Spawn({2, 0, 0});
    Step();
    ASSERT_EQ(EnemyBase::All.size(), 2u);
    EXPECT_EQ(EnemyBase::All[1].Get(), b) << "in the order they entered the arena";

    // Destruction is deferred, so code running later in the same frame still finds the entry in
    // the registry.
    a->Object().Destroy();
    EXPECT_EQ(EnemyBase::All.size(), 2u) << "a destroyed enemy stays until the end of the frame";
    Step();
    ASSERT_EQ(EnemyBase::All.size(), 1u);
    EXPECT_EQ(EnemyBase::All[0].Get(), b);
}

TEST_F(EnemyBaseTest, NearestToKeepsStrictlyCloserAndGivesTiesToTheEarlier) {
    // This one and the next are both 3 units from the origin; registration order has to break the
    // tie.
    Walker* first = Spawn({3, 0, 0});
    Walker* second = Spawn({-3, 0, 0});
    Walker* far = Spawn({0, 10, 0});
    Step();
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 14.0f), first) << "a tie goes to the one that registered first";
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 3.0f), nullptr) << "an enemy at exactly maxDist is not found";
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 0.0f), nullptr);
    EXPECT_EQ(EnemyBase::NearestTo({0, 9, 0}, 14.0f), far);
    // z counts: distances are three-dimensional.
    EXPECT_EQ(EnemyBase::NearestTo({-2.9f, 0, 5}, 5.5f), second);
    // The z offset decides: sqrt(0.1 * 0.1 + 5 * 5) is about 5.001 and within 5.5, while z 6 gives
    // about 6.001 and is not.
    EXPECT_EQ(EnemyBase::NearestTo({-2.9f, 0, 6}, 5.5f), nullptr);

    // The dying enemy is still registered in this frame, so the search has to skip it by its hit
    // points; the other half of the tie then wins.
    first->TakeDamage(100.0f, false, false, {});
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 14.0f), second) << "a dying enemy is passed over";
}

TEST_F(EnemyBaseTest, TwoKillingHitsInOneFrameDieOnceAndPayOnce) {
    AddSound();
    Walker* e = Spawn({0, 0, 0}, 10.0f);
    e->coinValue = 3;
    Step();
    // Takes the hit points from 10 to -2. The second hit finds the enemy already dead and returns
    // without popup, coins or sound.
    e->TakeDamage(12.0f, false, false, {});
    e->TakeDamage(12.0f, false, false, {});
    EXPECT_LE(e->currentHp, 0.0f);
    EXPECT_EQ(game->RunCoins(), 3);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "enemy_down");
    EXPECT_EQ(audio->Plays()[0].pitch, 1.0f);
    EXPECT_EQ(ShowingPopups(), 1u) << "the second hit was ignored entirely";
    EXPECT_EQ(EnemyBase::All.size(), 1u) << "still counted until the end of the frame";
    // The Ref reports when the enemy is gone; the raw pointer must not be used after the step.
    Ref<Walker> ref = e;
    Step();
    EXPECT_FALSE(ref.IsPresent());
    EXPECT_TRUE(EnemyBase::All.empty());
    EXPECT_EQ(game->RunCoins(), 3);
}

TEST_F(EnemyBaseTest, PopupShowsTheWholeAmountInTheHitsColour) {
    struct Case {
        bool burn, slow;
        Rgba color;
    };
    // The last row fixes the priority: a hit that both burns and slows shows the burn colour.
    const Case cases[] = {
        {false, false, Rgba::White()},
        {true, false, EnemyBase::BurnPopupColor},
        {false, true, EnemyBase::SlowPopupColor},
        {true, true, EnemyBase::BurnPopupColor},
    };
    for (const Case& c : cases) {
        // Empties the pool, so entry 0 is the label made by this case's hit.
        DamageNumber::ResetForTests();
        Walker* e = Spawn({1, 2, 0}, 5.0f);
        Step();
        e->TakeDamage(7.4f, c.burn, c.slow, {1, 0});
        ASSERT_EQ(DamageNumber::Pool().size(), 1u);
        WorldText* label = DamageNumber::Pool()[0]->Label();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "7") << "the whole amount, though only 5 hit points were left";
        EXPECT_EQ(label->color, c.color) << "burn " << c.burn << " slow " << c.slow;
        // Lets the killed enemy leave before the next case spawns its own.
        Step();
    }
}

TEST_F(EnemyBaseTest, BurnTicksWithoutNumbersAndNeverLowersItsRate) {
    Walker* e = Spawn({0, 0, 0}, 100.0f);
    Step();
    // The burn rate is 0.35 of the hit: 20 * 0.35 = 7 a second.
    e->TakeDamage(20.0f, true, false, {});
    EXPECT_FLOAT_EQ(e->BurnDps(), 7.0f);
    EXPECT_FLOAT_EQ(e->BurnTimeLeft(), 2.5f);
    EXPECT_FLOAT_EQ(e->currentHp, 80.0f);
    const std::size_t popupsAfterHit = DamageNumber::Pool().size();

    Step(0.1f);
    EXPECT_FLOAT_EQ(e->currentHp, 80.0f - 7.0f * 0.1f) << "a tick deals burnDps x delta time";
    EXPECT_FLOAT_EQ(e->BurnTimeLeft(), 2.4f);
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_EQ(DamageNumber::Pool().size(), popupsAfterHit) << "burn ticks show no number";

    // A weaker burning hit restarts the 2.5 seconds but keeps the rate.
    e->TakeDamage(2.0f, true, false, {});
    EXPECT_FLOAT_EQ(e->BurnDps(), 7.0f);
    EXPECT_FLOAT_EQ(e->BurnTimeLeft(), 2.5f);

    // Burning stops after 2.5 s (steps of 1/8 s add up exactly).
    const float before = e->currentHp;
    // Five seconds in all, twice what the burn lasts; the surplus steps show that damage stops
    // after 7 * 2.5 = 17.5.
    for (int i = 0; i < 40; ++i) Step(0.125f);
    EXPECT_NEAR(before - e->currentHp, 7.0f * 2.5f, 1e-3f);
    EXPECT_LE(e->BurnTimeLeft(), 0.0f);
}

TEST_F(EnemyBaseTest, DeathByBurnShowsNoNumberAndStillPays) {
    AddSound();
    Walker* e = Spawn({0, 0, 0}, 10.0f);
    Step();
    // Leaves 1 hit point and a burn of 9 * 0.35 = 3.15 a second, which kills after about a third
    // of a second.
    e->TakeDamage(9.0f, true, false, {});
    ASSERT_EQ(DamageNumber::Pool().size(), 1u);
    DamageNumber::ResetForTests();  // only numbers made from now on count
    // Drops earlier sounds, so the single play checked below belongs to the death.
    audio->Clear();
    Ref<Walker> ref = e;
    // Presence is checked before each step, so the loop ends once the enemy is gone; 60 steps are
    // 3 seconds, longer than the burn.
    for (int i = 0; i < 60 && ref.IsPresent(); ++i) Step(0.05f);
    EXPECT_FALSE(ref.IsPresent()) << "1 hit point left, 3.15 per second of burn";
    EXPECT_TRUE(DamageNumber::Pool().empty());
    EXPECT_EQ(game->RunCoins(), 1);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "enemy_down");
}

TEST_F(EnemyBaseTest, SlowHalvesSpeedAndTintsFromTheFlashsEndUntilALaterFlashEnds) {
    Walker* e = Spawn({0, 0, 0}, 1000.0f);
    e->moveSpeed = 2.0f;
    // Far enough away that the Walker does not arrive during the test, so the distances measured
    // are full steps.
    e->goal = {7, 0, 0};
    e->walk = true;
    Step(0.1f);
    const float x0 = e->Object().Position().x;
    Step(0.1f);
    EXPECT_NEAR(e->Object().Position().x - x0, 0.2f, 1e-5f);

    SpriteRenderer* sr = e->Object().GetBehaviour<SpriteRenderer>();
    e->TakeDamage(1.0f, false, true, {});
    EXPECT_FLOAT_EQ(e->SlowTimeLeft(), 1.6f);
    const float x1 = e->Object().Position().x;
    Step(0.05f);
    // 2 units a second * 0.5 * 0.05 seconds = 0.05.
    EXPECT_NEAR(e->Object().Position().x - x1, 0.05f, 1e-5f) << "half of 2 units a second";
    EXPECT_EQ(sr->color, EnemyBase::FlashColor);
    Step(0.05f);
    EXPECT_EQ(sr->color, EnemyBase::SlowTint) << "the flash of a slowing hit ends in the slow tint";
    // The slow runs out at 1.6 s, but the tint is only written while a flash runs.
    for (int i = 0; i < 20; ++i) Step(0.1f);
    EXPECT_LE(e->SlowTimeLeft(), 0.0f);
    EXPECT_EQ(e->SpeedFactorNow(), 1.0f);
    EXPECT_EQ(sr->color, EnemyBase::SlowTint);
    const float x2 = e->Object().Position().x;
    Step(0.1f);
    EXPECT_NEAR(e->Object().Position().x - x2, 0.2f, 1e-5f) << "full speed again";
    // A plain hit starts a new flash. The slow is over by now, so this flash ends in white and
    // finally clears the tint.
    e->TakeDamage(1.0f, false, false, {});
    Step(0.05f);
    EXPECT_EQ(sr->color, EnemyBase::FlashColor);
    Step(0.06f);
    EXPECT_EQ(sr->color, Rgba::White());
}

TEST_F(EnemyBaseTest, MoveTowardMirrorsWhenHeadingLeftAndStopsOnTheTarget) {
    Walker* e = Spawn({0, 0, 0});
    e->moveSpeed = 1.0f;
    e->goal = {-5, 0, 0};
    e->walk = true;
    Step(0.1f);
    SpriteRenderer* sr = e->Object().GetBehaviour<SpriteRenderer>();
    EXPECT_TRUE(sr->flipX);
    EXPECT_NEAR(e->Object().Position().x, -0.1f, 1e-6f);
    // The target now lies to the right, so moving at all would also turn the sprite; an unchanged
    // flipX shows the move was skipped.
    e->goal = e->Object().Position() + Vec3{0.005f, 0, 0};
    Step(0.1f);
    EXPECT_TRUE(sr->flipX) << "nearly on the target: no move, facing unchanged";
    EXPECT_NEAR(e->Object().Position().x, -0.1f, 1e-6f);
}

TEST_F(EnemyBaseTest, ClampedBackOntoTheArenaBoundaryInTheSameFrame) {
    const Vec3 goals[] = {{20, 0, 0}, {-20, 0, 0}, {0, 20, 0}, {0, -20, 0}};
    const Vec3 expected[] = {{7.6f, 0, 0}, {-7.6f, 0, 0}, {0, 4.6f, 0}, {0, -4.6f, 0}};
    for (int i = 0; i < 4; ++i) {
        // Starts just inside the edge: 7.6 * 0.99 = 7.524, and a step of 5 * 0.2 = 1 would end at
        // 8.524 without the clamp.
        Walker* e = Spawn(expected[i] * 0.99f);
        e->moveSpeed = 5.0f;
        e->goal = goals[i];
        e->walk = true;
        Step(0.2f);
        EXPECT_EQ(e->Object().Position(), expected[i]) << "case " << i;
        // Removes this Walker before the next direction is tried; the zero step carries out the
        // destruction.
        e->Object().Destroy();
        Step(0.0f);
    }
}

TEST_F(EnemyBaseTest, ContactAtExactlyTheRadiusSumHurtsEvery0_8Seconds) {
    AddSound();
    PlayerController* hero = AddHero({0, 0, 0});
    PlayerHealth* health = hero->Health();
    // The enemy's radius of 0.45 plus the hero's. Both Walkers stand still, so the distances stay
    // exact.
    const float reach = 0.45f + PlayerController::BodyRadius;
    Walker* e = Spawn({0, reach, 0});
    e->contactDamage = 8.0f;
    // The next representable float above the sum, the smallest distance that must not count as
    // contact.
    Walker* beyond = Spawn({0, -std::nextafter(reach, 1.0f), 0});
    Step(0.1f);
    EXPECT_FLOAT_EQ(health->currentHp, 92.0f) << "touching at exactly the sum; a hair further does not";
    (void)beyond;
    for (int i = 0; i < 7; ++i) Step(0.1f);
    EXPECT_FLOAT_EQ(health->currentHp, 92.0f) << "0.7 s later the cooldown still runs";
    Step(0.1f);
    // Eight steps of 0.1 may miss 0.8 by rounding, so a ninth is taken. At 0.9 seconds there is
    // still room for just one more hit.
    Step(0.1f);
    EXPECT_FLOAT_EQ(health->currentHp, 84.0f);
}

TEST_F(EnemyBaseTest, OutsidePlayingEnemiesIdleButCanStillBeHit) {
    PlayerController* hero = AddHero({0, 0, 0});
    Walker* e = Spawn({0, 0.5f, 0}, 50.0f);
    e->goal = {5, 5, 0};
    e->walk = true;
    game->player = hero;
    Step(0.0f);
    // Burn and slow are both left running, so the checks below can tell a frozen timer from one
    // that had nothing to do.
    e->TakeDamage(10.0f, true, true, {});
    game->OnRoomCleared();  // no draft screen: straight on to Playing
    ASSERT_EQ(game->State(), GameState::Playing);
    // Kill the hero: the run ends, enemies stand still from now on.
    hero->Health()->TakeDamage(1000.0f);
    ASSERT_EQ(game->State(), GameState::GameOver);
    const Vec3 pos = e->Object().Position();
    const float hp = e->currentHp;
    const float slow = e->SlowTimeLeft();
    const int behaved = e->behaveCalls;
    for (int i = 0; i < 30; ++i) Step(0.1f);
    EXPECT_EQ(e->Object().Position(), pos);
    EXPECT_EQ(e->currentHp, hp) << "no burn outside Playing";
    EXPECT_EQ(e->SlowTimeLeft(), slow);
    EXPECT_EQ(e->behaveCalls, behaved);
    // The gate stops the enemy's own frame work; TakeDamage is called directly and still counts.
    e->TakeDamage(5.0f, false, false, {});
    EXPECT_EQ(e->currentHp, hp - 5.0f);
}

TEST_F(EnemyBaseTest, ClearAllDestroysEveryEnemyAndEmptiesTheRegistry) {
    Ref<Walker> a = Spawn({1, 0, 0});
    Ref<Walker> b = Spawn({2, 0, 0});
    Step();
    EnemyBase::ClearAll();
    // The registry is emptied at once although the objects live until the end of the frame, so
    // searches find nothing straight away.
    EXPECT_TRUE(EnemyBase::All.empty());
    EXPECT_TRUE(a.IsPresent()) << "destroyed at the end of the frame";
    Step();
    EXPECT_FALSE(a.IsPresent());
    EXPECT_FALSE(b.IsPresent());
    // Checked again after the objects are really gone: their leaving must cope with a registry
    // that is already empty.
    EXPECT_TRUE(EnemyBase::All.empty());
}

TEST_F(EnemyBaseTest, KeepsAComposedRenderer) {
    SceneObject* o = scene.CreateObject("Enemy");
    // Attached before the enemy, which has to use this renderer and still set its sorting order
    // instead of adding a second one.
    auto* composed = o->AddBehaviour<SpriteRenderer>();
    o->AddBehaviour<EnemyBase>();
    std::size_t renderers = 0;
    for (const auto& b : o->Behaviours())
        if (dynamic_cast<SpriteRenderer*>(b.get())) ++renderers;
    EXPECT_EQ(renderers, 1u);
    EXPECT_EQ(composed->sortingOrder, 2);
}

// A not-a-number hit would leave the enemy neither alive nor dead: passed over
// by every search and hit test, yet counted by the room-cleared check for ever.
TEST_F(EnemyBaseTest, ANotANumberHitIsNoHit) {
    Walker* e = Spawn({0, 0, 0}, 30.0f);
    Step();
    // Burn and slow are requested too, to show that the whole hit is refused and not just its
    // damage.
    e->TakeDamage(std::nanf(""), true, true, {});
    // Also rules out not-a-number, which compares unequal to everything.
    EXPECT_EQ(e->currentHp, 30.0f);
    EXPECT_TRUE(e->IsAlive());
    EXPECT_LE(e->BurnTimeLeft(), 0.0f) << "no burn from a hit that did not land";
    EXPECT_LE(e->SlowTimeLeft(), 0.0f);
    EXPECT_TRUE(DamageNumber::Pool().empty());
    Ref<Walker> ref = e;
    e->TakeDamage(40.0f, false, false, {});
    Step();
    EXPECT_FALSE(ref.IsPresent()) << "still killable afterwards";
    EXPECT_TRUE(EnemyBase::All.empty());
}

// An enemy whose position became not-a-number could never be hit or found
// again, and the room would never clear.
TEST_F(EnemyBaseTest, ANotANumberPositionNeverStrandsAnEnemy) {
    Walker* e = Spawn({1, 1, 0});
    e->goal = {std::nanf(""), 0, 0};
    e->walk = true;
    Step();
    EXPECT_EQ(e->Object().Position(), Vec3(1, 1, 0)) << "a target that is not a number is no target";

    // Walking is switched off, so the repair cannot come from MoveToward.
    e->walk = false;
    e->Object().SetPosition({std::nanf(""), 2.0f, 0});
    Step();
    const Vec3 p = e->Object().Position();
    EXPECT_FALSE(std::isnan(p.x));
    // The valid coordinate is kept; the repair works on x alone here.
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(EnemyBase::NearestTo({0, 0, 0}, 14.0f), e) << "back inside the arena, targetable";
}

// A long frame (up to a third of a second) must not carry an enemy past the
// point it walks to, or it swings back and forth over it, flipping each frame.
TEST_F(EnemyBaseTest, MoveTowardStopsOnATargetCloserThanOneStep) {
    Walker* e = Spawn({0, 0, 0});
    // Runs the start step without time, so the long frame below is the first one that moves the
    // Walker.
    Step(0.0f);
    e->moveSpeed = 2.0f;
    e->goal = {0.1f, 0, 0};
    e->walk = true;
    // A full step would be 2 / 3, about 0.67, against a gap of 0.1; the move has to end on the
    // target itself.
    Step(1.0f / 3.0f);
    EXPECT_EQ(e->Object().Position(), Vec3(0.1f, 0, 0));
    SpriteRenderer* sr = e->Object().GetBehaviour<SpriteRenderer>();
    EXPECT_FALSE(sr->flipX);
    Step(1.0f / 3.0f);
    EXPECT_EQ(e->Object().Position(), Vec3(0.1f, 0, 0));
    EXPECT_FALSE(sr->flipX) << "no swing back past it";
}

TEST_F(EnemyBaseTest, AHitToExactlyZeroKills) {
    Walker* e = Spawn({0, 0, 0}, 30.0f);
    Step();
    Ref<Walker> ref = e;
    // 30 - 30 is exactly 0, and being alive takes more than 0.
    e->TakeDamage(30.0f, false, false, {});
    EXPECT_EQ(e->currentHp, 0.0f);
    EXPECT_EQ(game->RunCoins(), 1);
    Step();
    EXPECT_FALSE(ref.IsPresent());
}

// The tint is written only in frames that begin with the flash running: a step
// of exactly the flash's length ends it, and later frames leave the colour be.
TEST_F(EnemyBaseTest, TheFlashWritesTheColourOnlyWhileItRuns) {
    Walker* e = Spawn({0, 0, 0}, 100.0f);
    Step(0.0f);
    SpriteRenderer* sr = e->Object().GetBehaviour<SpriteRenderer>();
    e->TakeDamage(1.0f, false, false, {});
    Step(EnemyBase::FlashDuration);
    EXPECT_EQ(sr->color, Rgba::White());
    // A colour that the enemy code does not write itself, so an unwanted write would show.
    const Rgba composed{0.2f, 0.3f, 0.4f, 1.0f};
    sr->color = composed;
    Step(0.05f);
    EXPECT_EQ(sr->color, composed);
}

// Slow and the contact cooldown are set, not added to: slow lasts 1.6 s from
// the last slowing hit, and a long frame's overshoot past the cooldown is
// dropped, so contact hurts at most once in any 0.8 s.
TEST_F(EnemyBaseTest, SlowAndContactCooldownStartAfreshAtEachHit) {
    Walker* e = Spawn({0, 0, 0}, 1000.0f);
    Step(0.0f);
    e->TakeDamage(1.0f, false, true, {});
    Step(1.0f / 3.0f);
    // About 1.27 seconds of slow are left at this point; adding would give about 2.87, setting
    // gives 1.6.
    e->TakeDamage(1.0f, false, true, {});
    EXPECT_FLOAT_EQ(e->SlowTimeLeft(), 1.6f);

    PlayerController* hero = AddHero({5, 0, 0});
    Spawn({5, 0.5f, 0}, 1000.0f);  // outlives the hero's seeds
    Step(0.0f);  // it registers and touches: the first hit
    PlayerHealth* health = hero->Health();
    ASSERT_FLOAT_EQ(health->currentHp, 92.0f);
    // Frames of a third of a second: hit again in the frame the cooldown runs
    // out (the 3rd), never sooner.
    std::vector<float> hp;
    // Three frames bring the cooldown from 0.8 to about -0.2. Set afresh to 0.8 it lasts three
    // frames again, so hits fall in frames 3 and 6; carrying the -0.2 over would bring the second
    // one forward to frame 5.
    for (int i = 0; i < 6; ++i) {
        Step(1.0f / 3.0f);
        hp.push_back(health->currentHp);
    }
    EXPECT_EQ(hp, (std::vector<float>{92, 92, 84, 84, 84, 76}));
}
