// What dealt the hero's last hit: each enemy's touch and each kind of spit is
// told to his health with its source, and a replay can follow that source
// (WhereTheBlowIs) even when another enemy is nearer the hero as he falls.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/KingMushroom.h"
#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/WeedChaser.h"
#include "platform/compose/RunReplay.h"
#include "support/SimArena.h"

namespace {

using Blow = PlayerHealth::Blow;
using Kind = GameFeedback::Enemy;

// Steps until the hero has taken a hit (at most `seconds`).
bool StepUntilHit(SimArena& arena, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
        arena.Step();
        if (arena.HeroHealth().LastBlow().by != Blow::By::Nothing) return true;
    }
    return false;
}

ObjectId FirstId(const SimArena& arena) { return arena.scene->Objects().front()->Id(); }

}  // namespace

TEST(LastBlow, EachEnemysTouchAndEachSpitIsToldWithItsSource) {
    struct Case {
        const char* what;
        std::function<EnemyBase*(SimArena&)> spawn;
        Blow::By by;
        Kind enemy;
    };
    const std::vector<Case> cases = {
        {"a weed's touch", [](SimArena& a) { return a.Spawn<WeedChaser>({0.5f, 0.0f, 0.0f}); }, Blow::By::Contact,
         Kind::Weed},
        {"a flower's touch", [](SimArena& a) { return a.Spawn<SpitterFlower>({0.5f, 0.0f, 0.0f}); },
         Blow::By::Contact, Kind::Spitter},
        {"a beetle's touch", [](SimArena& a) { return a.Spawn<ThornBeetle>({0.5f, 0.0f, 0.0f}); }, Blow::By::Contact,
         Kind::Beetle},
        {"the king's touch", [](SimArena& a) { return a.Spawn<KingMushroom>({0.5f, 0.0f, 0.0f}); },
         Blow::By::Contact, Kind::Boss},
        {"a flower's spit", [](SimArena& a) { return a.Spawn<SpitterFlower>({-7.0f, 0.0f, 0.0f}); }, Blow::By::Shot,
         Kind::Spitter},
        {"the king's spit", [](SimArena& a) { return a.Spawn<KingMushroom>({-5.0f, 0.0f, 0.0f}); }, Blow::By::Shot,
         Kind::Boss},
    };
    for (const Case& c : cases) {
        SimArena arena;
        EnemyBase* enemy = c.spawn(arena);
        const Vec3 enemyAt = enemy->Object().Position();
        ASSERT_TRUE(StepUntilHit(arena, 5.0f)) << c.what;
        const Blow& blow = arena.HeroHealth().LastBlow();
        EXPECT_EQ(blow.by, c.by) << c.what;
        EXPECT_EQ(blow.enemy, c.enemy) << c.what;
        EXPECT_NEAR(blow.time, arena.Time(), 1e-9) << c.what;
        const float reach = PlayerController::BodyRadius + (c.by == Blow::By::Contact ? enemy->HitRadius : 0.5f);
        EXPECT_LE((blow.at - arena.HeroPos()).Magnitude(), reach) << c.what;
        if (c.by == Blow::By::Contact) {
            EXPECT_EQ(blow.source, enemy->Object().Id()) << c.what;
            EXPECT_EQ(blow.shooter, 0u) << c.what;
        } else {
            EXPECT_EQ(blow.shooter, enemy->Object().Id()) << c.what;
            EXPECT_NE(blow.source, enemy->Object().Id()) << c.what;  // the shot, not the spitter
            EXPECT_LT(blow.firedAt, blow.time) << c.what;
            // Struck far from where its spitter stood.
            EXPECT_GT((blow.at - enemyAt).Magnitude(), 3.0f) << c.what;
        }
        // A new run forgets it.
        arena.HeroHealth().ResetHealth();
        EXPECT_EQ(arena.HeroHealth().LastBlow().by, Blow::By::Nothing) << c.what;
    }
}

TEST(LastBlow, HitsAfterDeathAndHitsWithNoSourceAreNotTakenForIt) {
    SimArena arena;
    arena.HeroHealth().currentHp = 5.0f;
    Blow from;
    from.by = Blow::By::Contact;
    from.source = 77;
    arena.HeroHealth().TakeDamage(10.0f, from);
    EXPECT_EQ(arena.HeroHealth().LastBlow().source, 77u);
    Blow later = from;
    later.source = 78;
    arena.HeroHealth().TakeDamage(10.0f, later);  // already down: ignored
    EXPECT_EQ(arena.HeroHealth().LastBlow().source, 77u);
    arena.HeroHealth().ResetHealth();
    arena.HeroHealth().TakeDamage(1.0f);  // no source given
    EXPECT_EQ(arena.HeroHealth().LastBlow().by, Blow::By::Nothing);
}

// A far flower's second spit fells the hero while a weed stands nearer him.
// The same arena is played twice, as a replay plays a run again: the first
// time to learn the blow, the second to follow it frame by frame.
TEST(LastBlow, TheRingFollowsTheSpitThatStruckNotTheNearestEnemy) {
    struct Frame {
        double time;
        std::optional<Vec3> ringed;
        Vec3 flower, weed;
        std::optional<Vec3> spit;  // the pooled shot the blow names, when flying
        double spitFiredAt = 0.0;
    };
    auto play = [](std::optional<Blow> follow, std::vector<Frame>* frames) {
        SimArena arena;
        arena.HeroHealth().currentHp = 10.0f;  // two spits of 7
        auto* flower = arena.Spawn<SpitterFlower>({-7.0f, 0.0f, 0.0f});
        auto* weed = arena.Spawn<WeedChaser>({0.0f, 1.6f, 0.0f});
        weed->moveSpeed = 0.0f;  // stands by, never touching
        const ObjectId first = FirstId(arena);
        for (int i = 0; i < 60 * 12 && arena.HeroHealth().IsAlive(); ++i) {
            arena.Step();
            if (!follow || !frames) continue;
            Blow named = *follow;
            named.source += first;
            named.shooter += first;
            Frame f{arena.Time(), WhereTheBlowIs(named, arena.Time()), flower->Object().Position(),
                    weed->Object().Position(), std::nullopt};
            for (const Ref<Projectile>& p : Projectile::Pool())
                if (const Projectile* s = p.Get(); s && s->Object().Id() == named.source && s->Object().ActiveSelf()) {
                    f.spit = s->Object().Position();
                    f.spitFiredAt = s->FiredAt();
                }
            frames->push_back(f);
        }
        EXPECT_FALSE(arena.HeroHealth().IsAlive());
        // The weed is the nearer at the end.
        const float toWeed = (weed->Object().Position() - arena.HeroPos()).Magnitude() - weed->HitRadius;
        const float toFlower = (flower->Object().Position() - arena.HeroPos()).Magnitude() - flower->HitRadius;
        EXPECT_LT(toWeed, toFlower);
        Blow blow = arena.HeroHealth().LastBlow();
        EXPECT_EQ(blow.shooter, flower->Object().Id());
        blow.source -= first;
        blow.shooter -= first;
        return blow;
    };
    const Blow blow = play(std::nullopt, nullptr);
    ASSERT_EQ(blow.by, Blow::By::Shot);
    std::vector<Frame> frames;
    const Blow again = play(blow, &frames);
    EXPECT_EQ(again.source, blow.source);
    EXPECT_EQ(again.time, blow.time);
    ASSERT_FALSE(frames.empty());

    int onFlower = 0, onSpit = 0, onEarlierSpit = 0;
    for (const Frame& f : frames) {
        ASSERT_TRUE(f.ringed) << f.time;
        EXPECT_FALSE(*f.ringed == f.weed) << f.time;
        if (f.time < blow.firedAt) {
            EXPECT_TRUE(*f.ringed == f.flower) << f.time;
            ++onFlower;
            // The same pooled shot flying an earlier time is not the one.
            if (f.spit && f.spitFiredAt != blow.firedAt) ++onEarlierSpit;
        } else if (f.time < blow.time) {
            ASSERT_TRUE(f.spit) << f.time;
            EXPECT_TRUE(*f.ringed == *f.spit) << f.time;
            ++onSpit;
        } else {
            EXPECT_TRUE(*f.ringed == blow.at) << f.time;  // gone: where it struck
        }
    }
    EXPECT_GT(onFlower, 0);
    EXPECT_GT(onSpit, 10);
    EXPECT_GT(onEarlierSpit, 10);
    EXPECT_TRUE(frames.back().ringed && *frames.back().ringed == blow.at);
}
