// The king mushroom: its phases by health, fans of 3 and 5 seeds, the wind-up
// and charge, the summons, and what is and is not slowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Scripts/KingMushroom.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/WeedChaser.h"
#include "platform/render/SpriteRenderer.h"
#include "support/SimArena.h"

// Hands out references, so a test can set a timer or state as well as read it. It stands outside
// the unnamed namespace because a class in a header can only befriend a type that has one global
// name.
struct EnemyTestAccess {
    static float& SpitTimer(KingMushroom& k) { return k.spitTimer; }
    static float& SummonTimer(KingMushroom& k) { return k.summonTimer; }
    static float& ChargeTimer(KingMushroom& k) { return k.chargeTimer; }
    static std::int32_t& ChargeState(KingMushroom& k) { return k.chargeState; }
    static float& ChargeStateTimer(KingMushroom& k) { return k.chargeStateTimer; }
    static Vec3& ChargeDir(KingMushroom& k) { return k.chargeDir; }
};

namespace {

// One simulated frame. A timer set to half of this runs out in the very next step, which is how
// the tests make an event due.
constexpr float Dt = SimArena::FrameTime;
using Access = EnemyTestAccess;

// Holds one arena and, once Place() has run, one boss. Several tests loop over cases with arenas
// of their own instead and leave boss null.
class Boss : public ::testing::Test {
protected:
    explicit Boss(bool withRooms = true) : arena(Options(withRooms)) {}
    // Static because it is called while arena is being initialised, before the fixture's members
    // are ready for use.
    static SimArena::Options Options(bool withRooms) {
        SimArena::Options o;
        o.roomManager = withRooms;
        return o;
    }

    // A room 5 boss as the spawner makes it, at pos, hero at heroPos; started.
    KingMushroom* Place(Vec3 pos, Vec3 heroPos, float maxHp = 320.0f) {
        arena.PlaceHero(heroPos);
        boss = arena.Spawn<KingMushroom>(pos, "KingMushroom");
        boss->coinValue = 25;
        boss->maxHp = maxHp;
        boss->moveSpeed = 0.85f;
        boss->contactDamage = 12.0f;
        boss->currentHp = maxHp;
        // A frame of zero length lets the boss start without walking or using up its timers, so
        // tests see the starting values.
        arena.scene->Step(0.0f);
        return boss;
    }
    void SetPhase(int phase) {
        // Picks health well inside each band: 0.5 lies between 33 % and 66 %, and 0.2 lies below
        // 33 %, so rounding cannot tip the phase. A failed ASSERT below leaves only this helper,
        // not the calling test.
        const float fraction = phase == 1 ? 1.0f : (phase == 2 ? 0.5f : 0.2f);
        boss->currentHp = boss->maxHp * fraction;
        ASSERT_EQ(boss->Phase(), phase);
    }
    // Hold back everything but what the test is about.
    void Quiet() {
        // 1000 s is far longer than any test here runs. A test calls this first and then sets the
        // one timer it wants to run out.
        Access::SpitTimer(*boss) = 1000.0f;
        Access::SummonTimer(*boss) = 1000.0f;
        Access::ChargeTimer(*boss) = 1000.0f;
    }
    static std::vector<const Projectile*> Spit() { return SimArena::Shots(false); }
    int Weeds() const {
        int n = 0;
        arena.scene->ForEachBehaviour<WeedChaser>([&](WeedChaser&) { ++n; });
        return n;
    }

    SimArena arena;
    KingMushroom* boss = nullptr;
};

// The same fixture with no room manager, for the case where the boss has nobody to ask for weeds.
class BossWithoutRooms : public Boss {
protected:
    BossWithoutRooms() : Boss(false) {}
};

TEST(KingMushroom, PhaseFollowsTheHealthLeftWithTheBoundariesInTheLowerPhase) {
    struct Case {
        float maxHp;
        float currentHp;
        int phase;
    };
    // 66 % of 320 is 211.2 and 33 % is 105.6; landing exactly on either belongs to the lower
    // phase. A maximum of zero or less has no usable fraction and counts as phase 3.
    const std::vector<Case> cases = {
        {320.0f, 320.0f, 1}, {320.0f, 212.0f, 1},
        {320.0f, 211.2f, 2},  // exactly 66 %
        {320.0f, 106.0f, 2},
        {320.0f, 105.6f, 3},  // exactly 33 %
        {320.0f, 1.0f, 3},    {640.0f, 423.0f, 1},
        {640.0f, 422.4f, 2},  // exactly 66 % of the room 10 boss
        {640.0f, 212.0f, 2},
        {640.0f, 211.2f, 3},  // exactly 33 %
        {0.0f, 10.0f, 3},     {-5.0f, 10.0f, 3},
    };
    // The scene is never stepped: Phase() is worked out from the two health fields at each call,
    // so one boss serves all cases.
    SimArena arena;
    auto* boss = arena.Spawn<KingMushroom>({0.0f, 3.4f, 0.0f}, "KingMushroom");
    for (const Case& c : cases) {
        boss->maxHp = c.maxHp;
        boss->currentHp = c.currentHp;
        EXPECT_EQ(boss->Phase(), c.phase) << c.currentHp << " of " << c.maxHp;
    }
}

TEST_F(Boss, StartStepSetsItsBodyAndTimers) {
    Place({0.0f, 3.4f, 0.0f}, {0.0f, -3.0f, 0.0f});
    EXPECT_FLOAT_EQ(boss->Object().localScale.x, 1.9f);
    EXPECT_EQ(boss->HitRadius, 0.95f);
    EXPECT_NEAR(boss->SpitTimer(), 1.2f, 1e-6f);
    EXPECT_NEAR(boss->ChargeTimer(), 5.0f, 1e-6f);
    EXPECT_NEAR(boss->SummonTimer(), 7.0f, 1e-6f) << "phase 1: the summon timer does not run";
    EXPECT_EQ(boss->currentHp, 320.0f);
    EXPECT_EQ(SpriteFactory::KeyOf(boss->Object().GetBehaviour<SpriteRenderer>()->sprite.get()), "boss");
}

TEST_F(Boss, FansThreeSeedsInPhasesOneAndTwoAndFiveInPhaseThree) {
    struct Case {
        int phase;
        std::vector<float> offsets;
        float nextSpit;
    };
    const std::vector<Case> cases = {
        {1, {-0.22f, 0.0f, 0.22f}, 1.9f},
        {2, {-0.22f, 0.0f, 0.22f}, 1.9f},
        {3, {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f}, 1.9f * 0.72f},
    };
    for (const Case& c : cases) {
        // Each case gets its own arena, because the exact seed count below must not include the
        // fan of the case before.
        SimArena::Options o;
        o.roomManager = true;
        SimArena local(o);
        local.PlaceHero({3.0f, -1.0f, 0.0f});
        auto* k = local.Spawn<KingMushroom>({0.0f, 3.0f, 0.0f}, "KingMushroom");
        k->maxHp = 320.0f;
        k->moveSpeed = 0.85f;
        local.scene->Step(0.0f);
        k->currentHp = k->maxHp * (c.phase == 1 ? 1.0f : (c.phase == 2 ? 0.5f : 0.2f));
        Access::SummonTimer(*k) = 1000.0f;
        Access::ChargeTimer(*k) = 1000.0f;
        // Due within the next frame, while the other two timers are held back so that no charge or
        // summons gets in the way of the fan.
        Access::SpitTimer(*k) = 0.5f * Dt;
        local.Step();
        const std::vector<const Projectile*> shots = SimArena::Shots(false);
        // An ASSERT, as the loop below uses the shot's index to read offsets.
        ASSERT_EQ(shots.size(), c.offsets.size()) << "phase " << c.phase;
        const Vec3 at = k->Object().Position();  // after this frame's walk
        // The hero's position is written out as (3, -1). The aim comes to about -0.93 radians, so
        // even with 0.6 added or taken away no angle crosses the jump at pi, and atan2 values can
        // be compared directly.
        const float aim = std::atan2(-1.0f - at.y, 3.0f - at.x);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const float angle = aim + c.offsets[i];
            const Vec2 d = shots[i]->Dir();
            EXPECT_NEAR(std::atan2(d.y, d.x), angle, 1e-5f) << "phase " << c.phase << " seed " << i;
            const Vec3 p = shots[i]->Object().Position();
            // Each seed appears 0.9 from the boss's centre along its own direction, and it has not
            // yet flown any distance when the frame ends.
            EXPECT_NEAR(p.x, at.x + std::cos(angle) * 0.9f, 1e-5f);
            EXPECT_NEAR(p.y, at.y + std::sin(angle) * 0.9f, 1e-5f);
            EXPECT_EQ(shots[i]->damage, 9.0f);
            EXPECT_EQ(shots[i]->speed, 6.8f);
        }
        // The timer is set to the full reload and the half frame of overshoot is dropped. In phase
        // 3 the reload is 1.9 * 0.72 = 1.368 s.
        EXPECT_NEAR(k->SpitTimer(), c.nextSpit, 1e-5f) << "phase " << c.phase;
    }
}

TEST_F(Boss, WalksFasterInPhaseThree) {
    for (int phase : {1, 2, 3}) {
        SimArena local;
        // Straight below the boss, so the whole step shows up in y.
        local.PlaceHero({0.0f, -4.0f, 0.0f});
        auto* k = local.Spawn<KingMushroom>({0.0f, 3.0f, 0.0f}, "KingMushroom");
        k->maxHp = 320.0f;
        k->moveSpeed = 0.85f;
        local.scene->Step(0.0f);
        k->currentHp = k->maxHp * (phase == 1 ? 1.0f : (phase == 2 ? 0.5f : 0.2f));
        Access::SpitTimer(*k) = 1000.0f;
        Access::SummonTimer(*k) = 1000.0f;
        Access::ChargeTimer(*k) = 1000.0f;
        const float y = k->Object().Position().y;
        local.Step();
        // Phase 3 walks at 0.85 * 1.35 = 1.1475 units per second; phases 1 and 2 both keep 0.85.
        EXPECT_NEAR(y - k->Object().Position().y, 0.85f * (phase == 3 ? 1.35f : 1.0f) * Dt, 1e-6f) << phase;
    }
}

TEST_F(Boss, PhaseOneNeverWindsUpOrSummonsWhateverItsTimersSay) {
    Place({0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f});
    Access::SpitTimer(*boss) = 1000.0f;
    // Both timers start already run out, so only the phase can be holding the charge and the
    // summons back.
    Access::ChargeTimer(*boss) = 0.0f;
    Access::SummonTimer(*boss) = 0.0f;
    arena.Step(240);
    EXPECT_EQ(boss->ChargeState(), KingMushroom::Walking);
    EXPECT_EQ(Weeds(), 0);
    EXPECT_LT(boss->ChargeTimer(), 0.0f) << "the charge timer runs down in phase 1 too";
    EXPECT_EQ(boss->SummonTimer(), 0.0f) << "the summon timer does not";

    // Brought to phase 2 long after its timer ran out, it winds up at once.
    SetPhase(2);
    // One frame is enough: the charge timer is already below zero and is not set anew when the
    // phase changes.
    arena.Step();
    EXPECT_EQ(boss->ChargeState(), KingMushroom::WindingUp);
}

// Follows one full cycle in phases 2 and 3, stepping until the state changes and counting frames
// rather than assuming an exact frame for each change.
TEST_F(Boss, WindsUpChargesStraightAndWalksAgain) {
    for (int phase : {2, 3}) {
        SimArena::Options o;
        o.roomManager = true;
        SimArena local(o);
        local.PlaceHero({-3.0f, -1.0f, 0.0f});
        auto* k = local.Spawn<KingMushroom>({1.0f, 3.0f, 0.0f}, "KingMushroom");
        k->maxHp = 640.0f;
        k->moveSpeed = 0.85f;
        k->contactDamage = 12.0f;
        local.scene->Step(0.0f);
        k->currentHp = k->maxHp * (phase == 2 ? 0.5f : 0.2f);
        Access::SummonTimer(*k) = 1000.0f;
        Access::ChargeTimer(*k) = 0.5f * Dt;
        Access::SpitTimer(*k) = 0.0f;  // due, but the wind-up comes first
        local.Step();
        ASSERT_EQ(k->ChargeState(), KingMushroom::WindingUp) << phase;
        EXPECT_EQ(local.ActiveShots(false), 0) << "no fan in the frame the wind-up begins";

        // Starts at 1 for the frame that began the wind-up. The limit of 200 ends the loop if the
        // state never changes, and the ASSERT on Charging then fails.
        int windUp = 1;
        while (k->ChargeState() == KingMushroom::WindingUp && windUp < 200) {
            local.Step();
            ++windUp;
        }
        // The frame count may be off by one at either end, hence a margin of one and a half
        // frames.
        EXPECT_NEAR(windUp * Dt, 0.6f, 1.5f * Dt);
        EXPECT_EQ(local.ActiveShots(false), 0) << "no fan while winding up";
        ASSERT_EQ(k->ChargeState(), KingMushroom::Charging);
        // The charge hits half as hard again: 12 * 1.5 = 18. The ordinary 12 must be back once the
        // boss walks.
        EXPECT_EQ(k->contactDamage, 18.0f);
        // Taken in the frame the charge is entered, before it has covered any ground, so both the
        // direction and the distance can be measured from here.
        const Vec3 from = k->Object().Position();
        const Vec3 aim = (local.HeroPos() - from).Normalized();
        EXPECT_NEAR(k->ChargeDir().x, aim.x, 1e-5f);
        EXPECT_NEAR(k->ChargeDir().y, aim.y, 1e-5f);

        local.PlaceHero({6.0f, -4.0f, 0.0f});  // the charge does not follow
        int charge = 0;
        while (k->ChargeState() == KingMushroom::Charging && charge < 200) {
            local.Step();
            ++charge;
        }
        EXPECT_NEAR(charge * Dt, 0.6f, 1.5f * Dt);
        const Vec3 moved = k->Object().Position() - from;
        // Every counted frame must move at the full 9.5 units per second, the last one included;
        // 0.6 s covers about 5.7 units.
        EXPECT_NEAR(moved.Magnitude(), 9.5f * Dt * charge, 1e-3f);
        EXPECT_NEAR(moved.Normalized().x, aim.x, 1e-4f);
        EXPECT_EQ(local.ActiveShots(false), 0) << "no fan while charging";
        EXPECT_EQ(k->ChargeState(), KingMushroom::Walking);
        EXPECT_EQ(k->contactDamage, 12.0f);
        // The rest before the next charge depends on the phase as the charge ends: 7 s in phase 2,
        // 4 s in phase 3.
        EXPECT_NEAR(k->ChargeTimer(), phase == 3 ? 4.0f : 7.0f, 1e-6f);
    }
}

// Frames while the boss stays in `state`, at most `limit`.
int FramesWhile(SimArena& arena, const KingMushroom& k, std::int32_t state, int limit = 200) {
    int n = 0;
    // Gives 0 if the boss is not in the state to begin with. Callers that have already stepped a
    // frame of that state add 1 themselves.
    while (k.ChargeState() == state && n < limit) {
        arena.Step();
        ++n;
    }
    return n;
}

TEST_F(Boss, HitsDuringTheWindUpAndTheChargeStopNeitherAndNoFanComes) {
    Place({0.0f, 3.0f, 0.0f}, {0.0f, -3.0f, 0.0f});
    Quiet();
    SetPhase(2);
    Access::ChargeTimer(*boss) = 0.0f;
    arena.Step();
    ASSERT_EQ(boss->ChargeState(), KingMushroom::WindingUp);
    Access::SpitTimer(*boss) = 0.0f;  // a fan is due the whole time
    // Phase 2 began at 160 of 320. This hit leaves 120, which is 37.5 %, and the later one leaves
    // 80, which is 25 % and so phase 3.
    boss->TakeDamage(40.0f, false, false, {});  // still phase 2
    const int windUp = 1 + FramesWhile(arena, *boss, KingMushroom::WindingUp);
    EXPECT_NEAR(windUp * Dt, 0.6f, 1.5f * Dt) << "the wind-up runs its full time";
    ASSERT_EQ(boss->ChargeState(), KingMushroom::Charging);
    arena.Step();
    boss->TakeDamage(40.0f, false, false, {});  // into phase 3 mid-charge
    ASSERT_EQ(boss->Phase(), 3);
    // The extra 1 is the charging frame stepped before the second hit.
    const int charge = 1 + FramesWhile(arena, *boss, KingMushroom::Charging);
    EXPECT_NEAR(charge * Dt, 0.6f, 1.5f * Dt) << "the charge runs its full time";
    EXPECT_TRUE(Spit().empty()) << "no fan while winding up or charging";
    EXPECT_EQ(boss->ChargeState(), KingMushroom::Walking);
    EXPECT_FLOAT_EQ(boss->ChargeTimer(), 4.0f) << "phase 3's shorter rest, set as the charge ends";
    arena.Step();
    EXPECT_FALSE(Spit().empty()) << "the due fan comes in the first walking frame";
}

// The wind-up shakes by (u, v) * 0.04 with u then v drawn from [-1, 1]; it
// lasts 0.6 s even when the boss is slowed.
TEST_F(Boss, WindUpShakesWithUThenVAndIsNotSlowed) {
    Place({0.0f, 1.0f, 0.0f}, {0.0f, -3.0f, 0.0f});
    Quiet();
    SetPhase(2);
    // Puts the boss straight into the wind-up, so that each step below is a shaking frame with no
    // entry frame before it.
    Access::ChargeState(*boss) = KingMushroom::WindingUp;
    Access::ChargeStateTimer(*boss) = 0.6f;
    // No damage, but the third argument is true, which slows the boss; its health and phase stay
    // as they were.
    boss->TakeDamage(0.0f, false, true, {});
    for (std::uint64_t seed : {11u, 12u, 13u}) {
        // The seed is set twice: first to learn the two draws, then again below so the boss draws
        // the same pair. This works only if nothing else draws before the boss in that frame.
        // Separate statements keep u before v.
        Random::InitState(seed);
        const float u = Random::Range(-1.0f, 1.0f);
        const float v = Random::Range(-1.0f, 1.0f);
        Random::InitState(seed);
        const Vec3 from = boss->Object().Position();
        arena.Step();
        const Vec3 moved = boss->Object().Position() - from;
        EXPECT_NEAR(moved.x, u * 0.04f, 1e-6f) << "seed " << seed;
        EXPECT_NEAR(moved.y, v * 0.04f, 1e-6f) << "seed " << seed;
    }
    // Proves the slow is still running; without it the next check would say nothing about slowed
    // time.
    ASSERT_GT(boss->SlowTimeLeft(), 0.0f);
    // One frame passed for each of the three seeds. A slowed timer would have lost only 1.5
    // frames.
    EXPECT_NEAR(boss->ChargeStateTimer(), 0.6f - 3.0f * Dt, 1e-5f) << "wind-up time is not slowed";
}

TEST_F(Boss, SlowedBossWalksChargesAndReloadsAtHalfSpeedButSummonsOnTime) {
    Place({0.0f, 3.0f, 0.0f}, {0.0f, -4.0f, 0.0f});
    SetPhase(2);
    Access::SpitTimer(*boss) = 1.0f;
    Access::SummonTimer(*boss) = 5.0f;
    Access::ChargeTimer(*boss) = 1000.0f;
    boss->TakeDamage(0.0f, false, true, {});
    const float y = boss->Object().Position().y;
    arena.Step();
    // Half of 0.85 is 0.425 units per second. The spit timer below also loses half a frame, while
    // the summon timer loses a whole one.
    EXPECT_NEAR(y - boss->Object().Position().y, 0.85f * 0.5f * Dt, 1e-6f);
    EXPECT_NEAR(boss->SpitTimer(), 1.0f - 0.5f * Dt, 1e-6f);
    EXPECT_NEAR(boss->SummonTimer(), 5.0f - Dt, 1e-6f);

    // A slowed charge covers half the ground in the same 0.6 s.
    Access::ChargeState(*boss) = KingMushroom::Charging;
    // Time, state and direction are set by hand, so the charge starts here without a wind-up. At
    // 4.75 units per second it covers about 2.85 units in 0.6 s.
    Access::ChargeStateTimer(*boss) = 0.6f;
    Access::ChargeDir(*boss) = {0.0f, -1.0f, 0.0f};
    const Vec3 from = boss->Object().Position();
    int frames = 0;
    while (boss->ChargeState() == KingMushroom::Charging && frames < 100) {
        arena.Step();
        ++frames;
    }
    EXPECT_NEAR(frames * Dt, 0.6f, 1.5f * Dt);
    EXPECT_NEAR((boss->Object().Position() - from).Magnitude(), 9.5f * 0.5f * Dt * frames, 1e-3f);
}

TEST_F(Boss, SummonsTwoWeedsBesideItselfKeptInsideTheArena) {
    struct Case {
        Vec3 boss;
        Vec3 left;
        Vec3 right;
    };
    // Weeds appear 1.6 to either side and 0.6 below, then each axis is clamped on its own. For the
    // boss at (7, -4.2) the right one would be at (8.6, -4.8) and ends at (7.4, -4.4), while the
    // left keeps x 5.4.
    const std::vector<Case> cases = {
        {{0.0f, 2.0f, 0.0f}, {-1.6f, 1.4f, 0.0f}, {1.6f, 1.4f, 0.0f}},
        {{7.0f, -4.2f, 0.0f}, {5.4f, -4.4f, 0.0f}, {7.4f, -4.4f, 0.0f}},
        {{-7.5f, 0.0f, 0.0f}, {-7.4f, -0.6f, 0.0f}, {-5.9f, -0.6f, 0.0f}},
    };
    for (const Case& c : cases) {
        SimArena::Options o;
        o.roomManager = true;
        SimArena local(o);
        // The room sets the weeds' health: room 5 gives 30 * (1 + 4 * 0.22) = 56.4, checked below.
        local.rooms->StartRoom(5);
        local.PlaceHero(c.boss);  // on top of it: it does not walk
        auto* k = local.Spawn<KingMushroom>(c.boss, "KingMushroom");
        k->maxHp = 320.0f;
        local.scene->Step(0.0f);
        // 150 of 320 is about 47 %. The health is lowered because phase 1 would not run the summon
        // timer at all.
        k->currentHp = 150.0f;  // phase 2
        Access::SpitTimer(*k) = 1000.0f;
        Access::ChargeTimer(*k) = 1000.0f;
        Access::SummonTimer(*k) = 0.5f * Dt;
        local.Step();
        std::vector<WeedChaser*> weeds;
        local.scene->ForEachBehaviour<WeedChaser>([&](WeedChaser& w) { weeds.push_back(&w); });
        // Stops before the weeds are indexed, and also fails if more than one pair came.
        ASSERT_EQ(weeds.size(), 2u);
        ASSERT_EQ(k->Object().Position(), c.boss) << "the hero stands on it: it has not walked";
        // Left first, then right, each kept inside x 7.4 and y 4.4.
        EXPECT_NEAR(weeds[0]->Object().Position().x, c.left.x, 1e-5f);
        EXPECT_NEAR(weeds[0]->Object().Position().y, c.left.y, 1e-5f);
        EXPECT_NEAR(weeds[1]->Object().Position().x, c.right.x, 1e-5f);
        EXPECT_NEAR(weeds[1]->Object().Position().y, c.right.y, 1e-5f);
        // Ordinary weeds of the room in play.
        EXPECT_FLOAT_EQ(weeds[0]->maxHp, 30.0f * (1.0f + 4.0f * 0.22f));
        EXPECT_NEAR(k->SummonTimer(), 7.0f, 1e-6f);
    }
}

TEST_F(BossWithoutRooms, SummonTimerRestartsWithoutSpawningWhenThereIsNoRoomManager) {
    Place({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
    SetPhase(3);
    Access::SpitTimer(*boss) = 1000.0f;
    Access::ChargeTimer(*boss) = 1000.0f;
    Access::SummonTimer(*boss) = 0.5f * Dt;
    // Counting all objects, and not just weeds, shows that nothing else was created either.
    const std::size_t objects = arena.scene->ObjectCount();
    arena.Step();
    EXPECT_NEAR(boss->SummonTimer(), 7.0f, 1e-6f);
    EXPECT_EQ(Weeds(), 0);
    EXPECT_EQ(arena.scene->ObjectCount(), objects);
}

TEST_F(Boss, DoesNothingWithoutAHero) {
    Place({0.0f, 2.0f, 0.0f}, {0.0f, -3.0f, 0.0f});
    SetPhase(3);
    Access::SpitTimer(*boss) = 0.0f;
    // The hero is still there during the zero-length frame above, and the spit timer was due, so a
    // fan may have been fired. Shots are cleared and the position and timer read only now, to give
    // a clean starting point.
    arena.hero->Object().Destroy();
    arena.scene->Step(0.0f);  // the hero goes at the end of this frame
    Projectile::ClearAll();
    const Vec3 p = boss->Object().Position();
    const float spit = boss->SpitTimer();
    arena.Step(30);
    EXPECT_EQ(boss->Object().Position(), p);
    // Exact equality: without a hero the timers stand still for all 30 frames, and do not merely
    // run down without firing.
    EXPECT_EQ(boss->SpitTimer(), spit);
    EXPECT_EQ(arena.ActiveShots(false), 0);
}

}  // namespace
