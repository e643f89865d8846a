// Projectiles: the pool, the kinds of shot, flight and expiry, enemy hits with
// burn / slow / pierce / ricochet, and enemy spit against the hero.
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
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/compose/GameComposition.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

namespace {

// Fires shots into a small scene, steps it frame by frame and reads the result back from the shot,
// the enemies, the hero and the recorded sounds. The pool behind Projectile::Fire is static, so
// scenes alive at the same time share it, and its entries are weak references that go absent when
// their scene dies; several tests build a second scene to check this. Each test gets its own
// fixture with a game manager, which stays in the Menu state until StartRun is called, and a
// PlayerStats whose fields the test sets before it fires.
class ProjectileTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        game = scene.CreateObject("Game")->AddBehaviour<GameManager>();
        statsHolder = scene.CreateObject("Stats");
        stats = statsHolder->AddBehaviour<PlayerStats>();
    }

    EnemyBase* Spawn(Vec3 pos, float hp = 1000.0f) { return SpawnEnemy(pos, hp); }
    // Damage is worked out from the starting hit points, so hp must match the value given to
    // Spawn. An enemy spawned with 10 and read with the default would show 990 before it was
    // touched. The enemy must still exist, since the pointer is read directly.
    float Damage(const EnemyBase* e, float hp = 1000.0f) const { return hp - e->currentHp; }
    // Step until the shot is inactive (or maxFrames ran).
    void FlyOut(Projectile* p, int maxFrames = 400) {
        // The loop ends quietly at maxFrames, so a test that needs the shot to be gone has to
        // check ActiveSelf itself. A shot that is already inactive costs no frame at all.
        for (int i = 0; i < maxFrames && p->Object().ActiveSelf(); ++i) Step();
    }
    SoundManager* AddSound() {
        // The clips get distinct names because the recording output is searched by clip name: that
        // is how tests tell a hit cue from a kill cue.
        auto* sm = scene.CreateObject("Sound")->AddBehaviour<SoundManager>();
        sm->hitClip = Clip("hit");
        sm->enemyDownClip = Clip("enemy_down");
        return sm;
    }

    GameManager* game = nullptr;
    SceneObject* statsHolder = nullptr;
    PlayerStats* stats = nullptr;
};

}  // namespace

// Each row fires one shot and compares it with what its owner and stats should give. Effects,
// size, pierce and ricochet are carried only when the shot is the player's and stats are passed,
// so the spit row switches everything on and expects none of it, and the sprout row leaves the
// stats out.
TEST_F(ProjectileTest, KindsOfShotSetEffectsTintAndSize) {
    struct Case {
        const char* name;
        bool playerOwned, withStats, fire, ice;
        float seedScale;
        Rgba tint;
        bool burn, slow;
    };
    const Case cases[] = {
        {"enemy spit", false, true, true, true, 2.0f, SpriteFactory::WeedPurple, false, false},
        {"sprout seed", true, false, false, false, 1.0f, SpriteFactory::SunYellow, false, false},
        {"plain hero seed", true, true, false, false, 1.0f, SpriteFactory::SunYellow, false, false},
        {"fire seed", true, true, true, false, 1.0f, Projectile::FireTint, true, false},
        {"ice seed", true, true, false, true, 1.0f, Projectile::IceTint, false, true},
        {"fire and ice", true, true, true, true, 1.45f, Projectile::FireTint, true, true},
    };
    for (const Case& c : cases) {
        // The reset keeps one row's upgrades from leaking into the next, as the same PlayerStats
        // serves all the rows.
        stats->ResetForRun();
        stats->fireSeeds = c.fire;
        stats->iceSeeds = c.ice;
        stats->seedScale = c.seedScale;
        stats->pierceCount = 2;
        stats->ricochetCount = 3;
        // The direction has length 3 on purpose: the shot must store (0, 1), otherwise its real
        // speed would be 36 instead of 12.
        Projectile* p = Projectile::Fire(scene, {1, 2, 0}, {0, 3}, 12.0f, 7.0f, c.playerOwned, c.withStats ? stats : nullptr);
        ASSERT_NE(p, nullptr);
        const bool carries = c.playerOwned && c.withStats;
        // The same factor scales the sprite and the hit radius, so what is seen and what hits stay
        // in step. For the last row it is 1.45; for the spit row it is 1 although seedScale is 2.
        const float s = carries ? c.seedScale : 1.0f;
        EXPECT_EQ(p->Object().Name(), "Projectile");
        EXPECT_EQ(p->applyBurn, c.burn) << c.name;
        EXPECT_EQ(p->applySlow, c.slow) << c.name;
        EXPECT_EQ(p->pierceLeft, carries ? 2 : 0) << c.name;
        EXPECT_EQ(p->ricochetLeft, carries ? 3 : 0) << c.name;
        EXPECT_EQ(p->fromPlayer, c.playerOwned) << c.name;
        EXPECT_EQ(p->damage, 7.0f);
        EXPECT_EQ(p->speed, 12.0f);
        EXPECT_EQ(p->Dir(), Vec2(0, 1)) << "direction scaled to length 1";
        EXPECT_FLOAT_EQ(p->Object().localScale.x, 0.55f * s) << c.name;
        EXPECT_FLOAT_EQ(p->Object().localScale.z, 0.55f * s) << c.name;
        EXPECT_FLOAT_EQ(p->HitRadius(), 0.32f * s) << c.name;
        // With fire and ice together both effects apply, but the sprite can show one tint, and
        // fire wins.
        EXPECT_EQ(p->Renderer()->sprite, SpriteFactory::SeedSprite(c.tint)) << c.name;
        EXPECT_EQ(p->Renderer()->sortingOrder, 5);
        EXPECT_EQ(p->LifeLeft(), Projectile::MaxLife);
        // Frees the entry so that the next row gets the same object back. This also shows that a
        // relaunch overwrites the old effects, tint, size and life, since each row starts from the
        // leftovers of the row before.
        Projectile::ClearAll();
    }
    EXPECT_EQ(Projectile::Pool().size(), 1u) << "every shot above reused the one free entry";
}

// Fixed numbers instead of the formula used above: 0.55 * 1.45 = 0.7975 for the scale and 0.32 *
// 1.45 = 0.464 for the radius. A change to either base value shows up here.
TEST_F(ProjectileTest, BigSeedsHaveTheScaleAndReachOfTheirFactor) {
    stats->seedScale = 1.45f;
    Projectile* p = Projectile::Fire(scene, {}, {1, 0}, 12.0f, 10.0f, true, stats);
    EXPECT_NEAR(p->Object().localScale.y, 0.7975f, 1e-6f);
    EXPECT_NEAR(p->HitRadius(), 0.464f, 1e-6f);
}

// The sprite points up at rotation 0, so flying right means a turn of -90 degrees. The direction
// (2, 0) is not of length 1, which must not matter to the angle.
TEST_F(ProjectileTest, PointsAlongItsFlight) {
    Projectile* right = Projectile::Fire(scene, {}, {2, 0}, 1.0f, 1.0f, true, nullptr);
    EXPECT_NEAR(right->Object().Rotation(), -90.0f, 1e-4f);
    EXPECT_NEAR(right->Object().Up().x, 1.0f, 1e-5f);
    Projectile* downLeft = Projectile::Fire(scene, {}, {-1, -1}, 1.0f, 1.0f, true, nullptr);
    EXPECT_NEAR(downLeft->Object().Up().x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(downLeft->Object().Up().y, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(ProjectileTest, PoolTakesTheFirstFreeEntry) {
    // a and c leave the box in the first frame, b flies on.
    Projectile* a = Projectile::Fire(scene, {8.95f, 0, 0}, {1, 0}, 60.0f, 1.0f, true, nullptr);
    // Slow enough to stay in the box for the whole test, so that the free entries a and c have
    // busy ones between and after them.
    Projectile* b = Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    Projectile* c = Projectile::Fire(scene, {-8.95f, 0, 0}, {-1, 0}, 60.0f, 1.0f, true, nullptr);
    Projectile* d = Projectile::Fire(scene, {}, {0, 1}, 1.0f, 1.0f, true, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    ASSERT_EQ(Projectile::Pool().size(), 4u);
    Step();
    ASSERT_FALSE(a->Object().ActiveSelf());
    ASSERT_FALSE(c->Object().ActiveSelf());
    // Entries 0 and 2 are free here. They must come back in pool order, a before c.
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), a);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), c);
    // All four entries are flying again, b and d from the start and a and c relaunched, so the
    // pool has to grow to five.
    Projectile* e = Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    EXPECT_EQ(e->Object().Name(), "Projectile");
    EXPECT_EQ(Projectile::Pool().size(), 5u);
    Projectile::ClearAll();
    for (const auto& p : Projectile::Pool()) EXPECT_FALSE(p->Object().ActiveSelf());
    // After a clear the walk order is the creation order again.
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), a);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), b);
    Projectile::ClearAll();
    // A second clear meets entries that are already free. If it recorded them as free once more,
    // one shot could be handed out twice; the five launches below get five different shots, which
    // rules that out.
    Projectile::ClearAll();  // twice changes nothing
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), a);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), b);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), c);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), d);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), e);
    EXPECT_EQ(Projectile::Pool().size(), 5u);
}

// The pool's quick search must pick what a walk from the front would: drive a
// pool through many random releases and launches and compare at every launch.
TEST_F(ProjectileTest, PoolSearchMatchesAWalkFromTheFront) {
    // A fixed seed makes the random sequence the same on each run, so a failing round can be
    // reproduced.
    Random::InitState(3);
    for (int round = 0; round < 300; ++round) {
        const int launches = Random::Range(0, 6);
        for (int k = 0; k < launches; ++k) {
            // The plain walk has to come before Fire, because Fire activates the very entry it
            // looks for. Null means that no entry is free, and then the pool must grow by exactly
            // one, at the back.
            Projectile* expected = nullptr;
            for (const auto& p : Projectile::Pool())
                if (!p->Object().ActiveSelf()) {
                    expected = p.Get();
                    break;
                }
            // Some shots leave at once, some live a few frames.
            const float speed = Random::Range(0.0f, 1.0f) < 0.3f ? 600.0f : Random::Range(1.0f, 4.0f);
            const std::size_t before = Projectile::Pool().size();
            Projectile* got = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, speed, 1.0f, true, nullptr);
            if (expected) {
                ASSERT_EQ(got, expected) << "round " << round;
                ASSERT_EQ(Projectile::Pool().size(), before);
            } else {
                ASSERT_EQ(Projectile::Pool().size(), before + 1) << "round " << round;
                ASSERT_EQ(got, Projectile::Pool().back().Get());
            }
        }
        // Frame lengths vary so that a step releases no entry, a few or many. A shot at 600 units
        // a second needs 0.015 s to cover the 9 units to the edge, so even a fast one can survive
        // a very short step.
        Step(Random::Range(0.0f, 0.5f));
        // Clears everything after rounds 96, 193 and 290, which mixes a full release in among the
        // scattered ones.
        if (round % 97 == 96) Projectile::ClearAll();
    }
}

TEST_F(ProjectileTest, PoolDropsShotsOfASceneThatIsGone) {
    {
        // The inner scope destroys this scene, and its shot with it, while the pool lives on.
        Scene other;
        Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
        other.Step(Dt);
    }
    ASSERT_EQ(Projectile::Pool().size(), 1u);
    // The entry is still counted but refers to nothing. The pool has to check for presence before
    // it touches an entry's object.
    EXPECT_FALSE(Projectile::Pool()[0].IsPresent());
    Projectile* p = Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(&p->GetScene(), &scene);
    // Still one entry: the absent one was dropped or replaced when the new shot was made, so dead
    // scenes do not pile up in the pool.
    ASSERT_EQ(Projectile::Pool().size(), 1u);
    Projectile::ClearAll();  // an absent entry would crash here
}

// Two scenes alive at once: a shot is made in the scene it is fired in, and a
// free shot of one scene is never handed to the other.
TEST_F(ProjectileTest, FireUsesOnlyShotsOfTheSceneItIsGiven) {
    // Declared before any shot is fired, so both scenes are alive for the whole test.
    Scene other;
    Projectile* here = Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    Projectile* there = Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    ASSERT_NE(here, nullptr);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(&here->GetScene(), &scene);
    EXPECT_EQ(&there->GetScene(), &other);
    Projectile::ClearAll();
    // Both are free; the lower one belongs to `scene`, so `other` must skip it.
    EXPECT_EQ(Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), there);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), here);
    // The only shot of the other scene is flying by now, and so is the one in the first scene. The
    // pool grows to three entries, owned by the first scene, the other and the other.
    Projectile* third = Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(&third->GetScene(), &other) << "none free there: a new shot, in that scene";
    EXPECT_EQ(Projectile::Pool().size(), 3u);
    // The skipped free entry stays on record: after a release it is found again.
    Projectile::ClearAll();
    // All three are free. The first two launches go to the other scene and must pass over entry 0
    // both times; the third, for the first scene, must still find it.
    EXPECT_EQ(Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), there);
    EXPECT_EQ(Projectile::Fire(other, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), third);
    EXPECT_EQ(Projectile::Fire(scene, {}, {1, 0}, 1.0f, 1.0f, true, nullptr), here);
    EXPECT_EQ(Projectile::Pool().size(), 3u);
    Projectile::ClearAll();
}

// A life of 3.5 s and quarter-second steps, which floats hold exactly, make the expiry frame
// certain. After 1 + 12 steps 0.25 s is left, and the 14th step uses it up. The shot is then at y
// = 3.5, well inside the box, so it is the life that ends it and not the edge.
TEST_F(ProjectileTest, FliesStraightThenExpiresOrLeavesTheBox) {
    Projectile* p = Projectile::Fire(scene, {0, 0, 0}, {0, 1}, 1.0f, 1.0f, true, nullptr);
    Step(0.25f);
    EXPECT_NEAR(p->Object().Position().y, 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(p->LifeLeft(), 3.25f);
    for (int i = 0; i < 12; ++i) Step(0.25f);
    EXPECT_TRUE(p->Object().ActiveSelf()) << "3.25 s flown";
    Step(0.25f);
    EXPECT_FALSE(p->Object().ActiveSelf()) << "3.5 s is its whole life";

    // Leaving |x| <= 9 or |y| <= 6.
    Projectile* fast = Projectile::Fire(scene, {8.9f, 0, 0}, {1, 0}, 1.0f, 1.0f, true, nullptr);
    // 8.9 + 0.05 = 8.95 is still inside; the next step of 0.1 brings it to 9.05 and out.
    Step(0.05f);
    EXPECT_TRUE(fast->Object().ActiveSelf());
    Step(0.1f);
    EXPECT_FALSE(fast->Object().ActiveSelf());
    // Fired as enemy spit, so the box is shown to hold for both owners, here on the y side: 5.95 +
    // 0.1 = 6.05.
    Projectile* up = Projectile::Fire(scene, {0, 5.95f, 0}, {0, 1}, 1.0f, 1.0f, false, nullptr);
    Step(0.1f);
    EXPECT_FALSE(up->Object().ActiveSelf());
}

// A zero vector has no length to divide by, so it must stay (0, 0) instead of turning into
// not-a-number values. The shot then hangs in place at any speed and remains a live hazard: the
// enemy placed 0.5 away is within its reach and takes the hit.
TEST_F(ProjectileTest, AZeroDirectionStaysPutAndStillHits) {
    Projectile* p = Projectile::Fire(scene, {1, 1, 0}, {0, 0}, 10.0f, 3.0f, true, nullptr);
    EXPECT_EQ(p->Dir(), Vec2(0, 0));
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(p->Object().Position(), Vec3(1, 1, 0));
    EnemyBase* e = Spawn({1.5f, 1, 0});
    Step();
    EXPECT_FLOAT_EQ(Damage(e), 3.0f);
    EXPECT_FALSE(p->Object().ActiveSelf());
}

// With neither pierce nor ricochet the first touch ends the shot, so the enemy one unit behind is
// spared and exactly one cue is played. The pitch varies from hit to hit, hence a range and not a
// value.
TEST_F(ProjectileTest, PlainSeedDisappearsAtItsFirstHitWithTheHitCue) {
    AddSound();
    EnemyBase* a = Spawn({2, 0, 0});
    EnemyBase* b = Spawn({3, 0, 0});
    Step();
    Projectile* p = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
    FlyOut(p);
    EXPECT_FLOAT_EQ(Damage(a), 10.0f);
    EXPECT_FLOAT_EQ(Damage(b), 0.0f);
    ASSERT_EQ(audio->Plays().size(), 1u);
    EXPECT_EQ(audio->Plays()[0].clipName, "hit");
    EXPECT_GE(audio->Plays()[0].pitch, 0.95f);
    EXPECT_LE(audio->Plays()[0].pitch, 1.05f);
}

TEST_F(ProjectileTest, BurnAndSlowReachTheEnemy) {
    EnemyBase* e = Spawn({2, 0, 0});
    Step();
    stats->fireSeeds = true;
    stats->iceSeeds = true;
    // The seed has no pierce, so FlyOut stops on the frame of the hit and the effects are read
    // while they are fresh. The slow is a running timer, so it is only checked to be above zero.
    FlyOut(Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats));
    EXPECT_FLOAT_EQ(e->BurnDps(), 3.5f);
    EXPECT_GT(e->SlowTimeLeft(), 0.0f);
}

// A line of enemies 1.5 apart: each ricochet turns the shot to the next one.
TEST_F(ProjectileTest, RicochetsBeforePiercingWithExactCounts) {
    std::vector<EnemyBase*> line;
    for (int i = 0; i < 5; ++i) line.push_back(Spawn({1.5f * static_cast<float>(i), 0, 0}));
    Step();
    // Trace with 2 ricochets and 1 pierce: enemies 0 and 1 each cost a ricochet, enemy 2 costs the
    // pierce, and enemy 3 finds nothing left to spend and ends the shot. Enemy 4 is never reached.
    stats->ricochetCount = 2;
    stats->pierceCount = 1;
    Projectile* p = Projectile::Fire(scene, {-3, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
    std::vector<std::pair<int, int>> countsAfterHit;  // (ricochetLeft, pierceLeft) after each hit
    int hits = 0;
    for (int f = 0; f < 400 && p->Object().ActiveSelf(); ++f) {
        Step();
        int now = 0;
        // Counts damaged enemies, which equals the number of hits because a shot hits each enemy
        // once. Two hits in one frame would give a single entry, so the expected list also demands
        // that they fall in separate frames.
        for (EnemyBase* e : line) now += Damage(e) > 0.0f ? 1 : 0;
        if (now != hits) {
            hits = now;
            countsAfterHit.push_back({p->ricochetLeft, p->pierceLeft});
        }
    }
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {0, 1}, {0, 0}, {0, 0}};
    EXPECT_EQ(countsAfterHit, expected) << "bounce, bounce, pierce, gone";
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Damage(line[i]), 10.0f) << "enemy " << i;
    EXPECT_FLOAT_EQ(Damage(line[4]), 0.0f);
    EXPECT_FALSE(p->Object().ActiveSelf());
}

TEST_F(ProjectileTest, RicochetTurnsTowardsTheNearestNotYetHitEnemy) {
    EnemyBase* first = Spawn({2, 0, 0});
    EnemyBase* nearUp = Spawn({2, 3, 0});
    Spawn({2, -3.5f, 0});  // further away
    Spawn({2, 6, 0});      // beyond the 4.5 reach from the hit point
    Step();
    stats->ricochetCount = 1;
    Projectile* p = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
    // Stops on the frame of the first hit, so that the new direction is read before the shot
    // reaches its next target.
    for (int f = 0; f < 60 && Damage(first) == 0.0f; ++f) Step();
    ASSERT_FLOAT_EQ(Damage(first), 10.0f);
    EXPECT_EQ(p->ricochetLeft, 0);
    // The turn is aimed from the shot's own position, not from the enemy it struck. The two touch
    // at up to 0.77 apart, so the new direction leans to the right and is not straight up.
    const Vec3 toTarget = nearUp->Object().Position() - p->Object().Position();
    EXPECT_NEAR(p->Dir().x, toTarget.Normalized().x, 1e-5f);
    EXPECT_NEAR(p->Dir().y, toTarget.Normalized().y, 1e-5f);
    EXPECT_NEAR(p->Object().Up().y, p->Dir().y, 1e-5f) << "the sprite turns with it";
    FlyOut(p);
    EXPECT_FLOAT_EQ(Damage(nearUp), 10.0f);
}

TEST_F(ProjectileTest, RicochetWithoutATargetInReachSpendsAPierceOrEnds) {
    struct Case {
        int pierce;
        bool survives;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        // Removes the enemies of the previous case, and the step after it lets that take effect. A
        // leftover enemy could serve as a ricochet target and spoil the second case.
        EnemyBase::ClearAll();
        Step();
        EnemyBase* lone = Spawn({2, 0, 0});
        Spawn({2, 4.6f, 0});  // just out of ricochet reach
        Step();
        stats->ricochetCount = 1;
        stats->pierceCount = c.pierce;
        Projectile* p = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
        for (int f = 0; f < 60 && Damage(lone) == 0.0f; ++f) Step();
        // With nothing in reach the ricochet is not spent and the flight does not turn. What
        // happens next depends on pierce alone: 1 drops to 0 and the seed flies on, 0 ends it.
        ASSERT_FLOAT_EQ(Damage(lone), 10.0f);
        EXPECT_EQ(p->Object().ActiveSelf(), c.survives) << "pierce " << c.pierce;
        EXPECT_EQ(p->ricochetLeft, 1) << "the ricochet is kept";
        EXPECT_EQ(p->pierceLeft, 0);
        EXPECT_EQ(p->Dir(), Vec2(1, 0));
        Projectile::ClearAll();
    }
}

TEST_F(ProjectileTest, NeverHitsAnEnemyTwice) {
    // Two enemies close together: after bouncing from a to b, a is not a target
    // again, so the shot ends though ricochets remain.
    EnemyBase* a = Spawn({2, 0, 0});
    EnemyBase* b = Spawn({3.2f, 1.0f, 0});
    Step();
    stats->ricochetCount = 5;
    Projectile* p = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
    FlyOut(p);
    EXPECT_FLOAT_EQ(Damage(a), 10.0f);
    EXPECT_FLOAT_EQ(Damage(b), 10.0f);
    // Only the bounce from a to b was paid for: 5 - 1 = 4. At b the one other enemy had been hit
    // already.
    EXPECT_EQ(p->ricochetLeft, 4);

    // A slow piercing seed overlaps one enemy for many frames: one hit.
    stats->ResetForRun();
    stats->pierceCount = 3;
    EnemyBase* c = Spawn({0, 3, 0});
    Step();
    // At 1 unit a second the seed needs about a second and a half to cross the enemy. A hit on
    // every frame of that would use up the pierces at once; pierceLeft going from 3 to 2 shows
    // that it was charged once.
    Projectile* slow = Projectile::Fire(scene, {-1, 3, 0}, {1, 0}, 1.0f, 10.0f, true, stats);
    for (int f = 0; f < 150; ++f) Step();
    EXPECT_TRUE(slow->HasHit(*c));
    EXPECT_FLOAT_EQ(Damage(c), 10.0f);
    EXPECT_EQ(slow->pierceLeft, 2);
}

TEST_F(ProjectileTest, OfTwoOverlappingEnemiesTheLaterInTheRegistryIsHitFirst) {
    EnemyBase* earlier = Spawn({2, 0.1f, 0});
    EnemyBase* later = Spawn({2, -0.1f, 0});
    Step();
    stats->pierceCount = 1;
    // Both enemies lie about 0.51 from the start, inside the 0.77 reach, and the shot creeps, so
    // it touches both in each frame. Which one is hit first is then decided by registry order
    // alone, newest first.
    Projectile* p = Projectile::Fire(scene, {1.5f, 0, 0}, {1, 0}, 0.6f, 10.0f, true, stats);
    Step();
    EXPECT_FLOAT_EQ(Damage(later), 10.0f);
    EXPECT_FLOAT_EQ(Damage(earlier), 0.0f) << "one enemy per frame";
    Step();
    EXPECT_FLOAT_EQ(Damage(earlier), 10.0f) << "the piercing seed takes the other next frame";
    EXPECT_FALSE(p->Object().ActiveSelf());
}

TEST_F(ProjectileTest, TwoKillingSeedsInOneFramePayOnce) {
    AddSound();
    EnemyBase* e = Spawn({2, 0, 0}, 10.0f);
    // A worth of 2 tells a double payment apart: paid twice, the run would hold 4 coins.
    e->coinValue = 2;
    Step();
    game->StartRun();
    // Each seed deals the enemy's full 10 hit points and starts within reach, so both would kill
    // it in the same frame.
    Projectile* a = Projectile::Fire(scene, {1.6f, 0.05f, 0}, {1, 0}, 0.1f, 10.0f, true, stats);
    Projectile* b = Projectile::Fire(scene, {1.6f, -0.05f, 0}, {1, 0}, 0.1f, 10.0f, true, stats);
    // A weak reference, because the enemy is freed during the step and the raw pointer may not be
    // read after it.
    Ref<EnemyBase> ref = e;
    Step();
    EXPECT_FALSE(ref.IsPresent());
    EXPECT_EQ(game->RunCoins(), 2);
    int downs = 0, hits = 0;
    for (const auto& r : audio->Plays()) {
        downs += r.clipName == "enemy_down";
        hits += r.clipName == "hit";
    }
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(hits, 1) << "the second seed found the enemy not alive and passed over it";
    EXPECT_FALSE(a->Object().ActiveSelf());
    // The second seed hit nothing, so it spent nothing and flies on.
    EXPECT_TRUE(b->Object().ActiveSelf());
}

TEST_F(ProjectileTest, ANewEnemyInADeadOnesPlaceIsNotTakenForIt) {
    // Enough pierces for the shot to outlive its first kill; its record of hit enemies is then
    // still in use when the newcomer appears.
    stats->pierceCount = 5;
    Ref<EnemyBase> first = Spawn({2, 0, 0}, 5.0f);
    Step();
    Projectile* p = Projectile::Fire(scene, {1.5f, 0, 0}, {1, 0}, 0.3f, 10.0f, true, stats);
    Step();
    ASSERT_FALSE(first.IsPresent()) << "killed, and freed at the end of that frame";
    // A new enemy right where the shot still flies; it may well reuse the dead
    // one's memory, but it is a different enemy.
    EnemyBase* second = Spawn({1.6f, 0, 0});
    Step();
    Step();
    EXPECT_FLOAT_EQ(Damage(second), 10.0f);
    EXPECT_TRUE(p->HasHit(*second));
}

TEST_F(ProjectileTest, SpitHurtsTheHeroInAnyStateAndPassesThroughEnemies) {
    SceneObject* heroObj = scene.CreateObject("Hero");
    heroObj->SetPosition({3, 0, 0});
    PlayerController* hero = heroObj->AddBehaviour<PlayerController>();
    EnemyBase* e = Spawn({1.5f, 0, 0});
    Step();
    // No game manager state needed: the Menu state does not stop spit.
    ASSERT_EQ(game->State(), GameState::Menu);
    // The enemy at 1.5 stands right between the start and the hero at 3, so an untouched enemy
    // shows that spit passes through its own side.
    Projectile* spit = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 6.0f, 9.0f, false, nullptr);
    FlyOut(spit, 120);
    EXPECT_FLOAT_EQ(hero->Health()->currentHp, 91.0f);
    EXPECT_FLOAT_EQ(Damage(e), 0.0f);

    // At exactly the radius sum it hits; a dead hero is not hit.
    const float reach = Projectile::BaseHitRadius + PlayerController::BodyRadius;
    // Speed 0 keeps the distance exactly at the sum of the two radii, so this tests that touching
    // counts as a hit: 91 - 1 = 90.
    Projectile* edge = Projectile::Fire(scene, {3, reach, 0}, {0, 0}, 0.0f, 1.0f, false, nullptr);
    Step();
    EXPECT_FALSE(edge->Object().ActiveSelf());
    EXPECT_FLOAT_EQ(hero->Health()->currentHp, 90.0f);
    hero->Health()->TakeDamage(1000.0f);
    Projectile* late = Projectile::Fire(scene, {3, 0, 0}, {0, 0}, 0.0f, 1.0f, false, nullptr);
    Step();
    // The shot lies right on top of the dead hero and still stays active, so it neither hits him
    // nor is used up.
    EXPECT_TRUE(late->Object().ActiveSelf());
}

// A shot whose flight is not a number is nowhere: it leaves at once instead of
// taking up its pool entry for its whole life.
TEST_F(ProjectileTest, AShotAtANotANumberPositionLeaves) {
    // Any ordered comparison with a not-a-number value is false, so a check for |x| > 9 alone
    // would keep such a shot. One shot gets the bad value through its speed, the other through its
    // start position, and each has a different owner.
    const float nan = std::nanf("");
    Projectile* badSpeed = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, nan, 1.0f, true, nullptr);
    Projectile* badPos = Projectile::Fire(scene, {nan, 0, 0}, {1, 0}, 1.0f, 1.0f, false, nullptr);
    Step();
    EXPECT_FALSE(badSpeed->Object().ActiveSelf());
    EXPECT_FALSE(badPos->Object().ActiveSelf());
}

// A stalled frame (the clock caps it at a third of a second) must not let a
// shot jump clean over a body in its path: a seed covers 4 units in one.
TEST_F(ProjectileTest, ALongFrameDoesNotCarryAShotPastABody) {
    constexpr float Long = 1.0f / 3.0f;
    EnemyBase* near = Spawn({2, 0, 0});
    EnemyBase* next = Spawn({3.5f, 0, 0});
    Step();
    stats->pierceCount = 1;
    // 12 units a second for a third of a second covers 0 to 4. A check at the end point alone
    // would miss the enemy at 2, which by then is 2 units behind. The pierce is spent there and
    // the enemy at 3.5 ends the seed, all within one Step.
    Projectile* seed = Projectile::Fire(scene, {0, 0, 0}, {1, 0}, 12.0f, 10.0f, true, stats);
    Step(Long);
    EXPECT_FLOAT_EQ(Damage(near), 10.0f) << "hit on the way, not stepped over";
    EXPECT_FLOAT_EQ(Damage(next), 10.0f) << "the pierce reaches the next one in the same long frame";
    EXPECT_FALSE(seed->Object().ActiveSelf());

    SceneObject* heroObj = scene.CreateObject("Hero");
    heroObj->SetPosition({0, 2, 0});
    PlayerController* hero = heroObj->AddBehaviour<PlayerController>();
    // A zero-length frame takes the new hero through his first frame without moving the clock.
    Step(0.0f);
    // The spit starts 1.2 below the hero and would travel about 2.27, ending about 1.07 above him,
    // so his body lies in the middle of the step.
    Projectile* spit = Projectile::Fire(scene, {0, 0.8f, 0}, {0, 1}, 6.8f, 9.0f, false, nullptr);
    Step(Long);
    EXPECT_FLOAT_EQ(hero->Health()->currentHp, 91.0f);
    EXPECT_FALSE(spit->Object().ActiveSelf());
}

// The edges of the rules: a seed touches an enemy at exactly the sum of the
// radii, stays in flight at exactly |x| = 9 or |y| = 6, and a ricochet target at
// exactly 4.5 units is out of reach. Shots with no direction stay put.
TEST_F(ProjectileTest, EdgesOfTouchBoundsAndRicochetReach) {
    const float reach = Projectile::BaseHitRadius + 0.45f;
    EnemyBase* touching = Spawn({reach, 0, 0});
    // nextafter gives the smallest float above the touching distance, so this enemy is out of
    // reach by the least possible amount.
    EnemyBase* apart = Spawn({0, -std::nextafter(reach, 2.0f), 0});
    EnemyBase* atReach = Spawn({-4.5f, 0, 0});
    Step();
    Projectile* plain = Projectile::Fire(scene, {0, 0, 0}, {0, 0}, 0.0f, 10.0f, true, stats);
    Step();
    EXPECT_FLOAT_EQ(Damage(touching), 10.0f);
    EXPECT_FLOAT_EQ(Damage(apart), 0.0f);
    EXPECT_FALSE(plain->Object().ActiveSelf());

    // This enemy is close by and not yet hit, so it would be a valid ricochet target. It has to
    // go, leaving the one at exactly 4.5 as the only candidate.
    apart->Object().Destroy();
    Step();
    stats->ricochetCount = 1;
    Projectile* bouncy = Projectile::Fire(scene, {0, 0, 0}, {0, 0}, 0.0f, 10.0f, true, stats);
    Step();
    // 10 from each shot: the record of hit enemies belongs to a launch, so a new shot may hit the
    // same enemy again.
    EXPECT_FLOAT_EQ(Damage(touching), 20.0f);
    EXPECT_FALSE(bouncy->Object().ActiveSelf()) << "no ricochet to an enemy exactly 4.5 away, no pierce";
    EXPECT_EQ(bouncy->ricochetLeft, 1);
    EXPECT_FLOAT_EQ(Damage(atReach), 0.0f);

    const Vec3 edges[] = {{9, 0, 0}, {-9, 0, 0}, {0, 6, 0}, {0, -6, 0}, {9, 6, 0}};
    for (const Vec3& at : edges) {
        // Fired as spit with no hero in the scene, these shots have nothing to hit, and one frame
        // is far from their full life. Only the bounds check could remove them.
        Projectile* p = Projectile::Fire(scene, at, {0, 0}, 0.0f, 1.0f, false, nullptr);
        Step();
        EXPECT_TRUE(p->Object().ActiveSelf()) << at.x << "," << at.y;
    }
}
