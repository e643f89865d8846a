// The three regular enemies: the weed's weave, the spitter's distance bands,
// spit timer and reach, and the beetle's amble / telegraph / charge / recover
// cycle with its charge damage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/WeedChaser.h"
#include "platform/render/SpriteRenderer.h"
#include "support/SimArena.h"

// Steps the three enemies through a simulated arena a frame at a time and compares positions,
// timers, states, sprites and shots with values worked out by hand. A typical test places the
// hero, spawns an enemy and steps the scene by zero seconds, so the start step draws its random
// timers without time passing. Then it writes a chosen phase, timer or state through the
// references handed out here and steps on. That order matters: a timer written before the start
// step would be drawn over. The beetle fixture also sets the contact damage before that step,
// because the start step saves it.
struct EnemyTestAccess {
    static float& Wobble(WeedChaser& w) { return w.wobblePhase; }
    static float& SpitTimer(SpitterFlower& s) { return s.spitTimer; }
    static float& StrafeDir(SpitterFlower& s) { return s.strafeDir; }
    static float& StrafeTimer(SpitterFlower& s) { return s.strafeTimer; }
    static float& StateTimer(ThornBeetle& b) { return b.stateTimer; }
    // Writing the state leaves the timer as it was, so tests that force a state set StateTimer
    // along with it.
    static ThornBeetle::BeetleState& State(ThornBeetle& b) { return b.state; }
};

namespace {

// Expected distances are built as speed times this value, so they hold only while arena.Step()
// advances by exactly this much.
constexpr float Dt = SimArena::FrameTime;

// An icy hit that deals nothing: slowed for 1.6 seconds.
void Slow(EnemyBase& e) { e.TakeDamage(0.0f, false, true, {}); }

// Gives null when there is no such shot, so callers must check before dereferencing. The vector is
// local but holds plain pointers, so the result stays usable for as long as the projectile itself
// lives.
const Projectile* FirstShot(bool fromPlayer) {
    const std::vector<const Projectile*> shots = SimArena::Shots(fromPlayer);
    return shots.empty() ? nullptr : shots.front();
}

// ---------------------------------------------------------------- weed ----

TEST(WeedChaser, StartStepSetsPictureScaleAndRegisters) {
    SimArena arena;
    auto* weed = arena.Spawn<WeedChaser>({3.0f, 0.0f, 0.0f});
    // Registration and hit points are filled in by the start step, which runs inside this first
    // step.
    arena.Step();
    EXPECT_TRUE(weed->IsRegistered());
    EXPECT_EQ(weed->currentHp, weed->maxHp);
    EXPECT_FLOAT_EQ(weed->Object().localScale.x, 0.95f);
    const auto* sr = weed->Object().GetBehaviour<SpriteRenderer>();
    // A fatal check, since the lines below dereference the renderer.
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(SpriteFactory::KeyOf(sr->sprite.get()), "weed");
    EXPECT_EQ(sr->sortingOrder, 2);
}

// The aim point swings sideways by sin(phase) * 0.6 across the line of
// approach; the step taken always has length moveSpeed * dt.
TEST(WeedChaser, WeavesAcrossTheLineOfApproach) {
    struct Case {
        float phaseAfterStep;
        float sideways;  // offset of the aim point, along (-n.y, n.x)
    };
    // Each offset is sin(phase) * 0.6: Pi / 6 gives 0.5 * 0.6 = 0.3, and Pi crosses the middle
    // again with 0.
    const std::vector<Case> cases = {
        {0.0f, 0.0f}, {Pi / 2.0f, 0.6f}, {-Pi / 2.0f, -0.6f}, {Pi / 6.0f, 0.3f}, {Pi, 0.0f}};
    for (const Case& c : cases) {
        // A new arena per case, so the weed starts from the same spot for each phase.
        SimArena arena;
        auto* weed = arena.Spawn<WeedChaser>({4.0f, 0.0f, 0.0f});
        arena.Step();  // start step and a first frame
        // Read after the first frame, which has already moved the weed; the step is measured from
        // here.
        const Vec3 before = weed->Object().Position();
        // The phase advances by 5 * dt before it is used.
        EnemyTestAccess::Wobble(*weed) = c.phaseAfterStep - WeedChaser::WobbleRate * Dt;
        arena.Step();
        const Vec3 after = weed->Object().Position();
        const Vec3 step = after - before;
        // Hero at the origin, weed to his right: n = (-1, 0), sideways = (0, -1).
        const Vec3 aim{0.0f, -c.sideways, 0.0f};
        // Normalising makes the length independent of the weave. From about (4, 0) with phase Pi /
        // 2 the aim is (0, -0.6), a direction of about (-0.99, -0.15).
        const Vec3 want = (aim - before).Normalized() * (weed->moveSpeed * Dt);
        // The first frame wove with a random phase and may have left the weed slightly off the x
        // axis, so the real n is a hair away from (-1, 0); the tolerance absorbs that.
        EXPECT_NEAR(step.x, want.x, 1e-5f) << "phase " << c.phaseAfterStep;
        EXPECT_NEAR(step.y, want.y, 1e-5f) << "phase " << c.phaseAfterStep;
        EXPECT_NEAR(step.Magnitude(), weed->moveSpeed * Dt, 1e-5f);
        // The tilt follows the same sine as the weave: 6 at Pi / 2, 3 at Pi / 6.
        EXPECT_NEAR(weed->Object().Rotation(), std::sin(c.phaseAfterStep) * 6.0f, 1e-3f);
    }
}

TEST(WeedChaser, PhaseRunsAtFiveRadiansASecondAndStartsInRange) {
    // The starting phase is drawn at random, so several seeds are tried against its range.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SimArena::Options o;
        o.seed = seed;
        SimArena arena(o);
        auto* weed = arena.Spawn<WeedChaser>({4.0f, 2.0f, 0.0f});
        arena.scene->Step(0.0f);  // start step without time passing
        const float start = weed->WobblePhase();
        EXPECT_GE(start, 0.0f);
        EXPECT_LE(start, 2.0f * Pi);
        arena.Step(30);
        // A plain difference works only if the phase is not wrapped at 2 * Pi: a start near 6
        // would soon run past that value.
        EXPECT_NEAR(weed->WobblePhase() - start, 5.0f * 30 * Dt, 1e-4f);
    }
}

// Covers two separate reasons to stand still: the hero object is gone, or it still exists but the
// run has ended.
TEST(WeedChaser, StandsStillOutsidePlayingAndWithoutHero) {
    SimArena arena;
    auto* weed = arena.Spawn<WeedChaser>({4.0f, 0.0f, 0.0f});
    arena.Step();
    arena.hero->Object().Destroy();
    // Destruction takes effect at the end of the frame, so the weed may still act in this one. The
    // reference position and phase are therefore read afterwards.
    arena.Step();  // the hero is gone at the end of this frame
    const Vec3 p = weed->Object().Position();
    const float phase = weed->WobblePhase();
    arena.Step(5);
    EXPECT_EQ(weed->Object().Position(), p) << "no hero: the weed does nothing at all";
    EXPECT_EQ(weed->WobblePhase(), phase) << "not even its weave runs on";

    // After the hero's death the run is over: the weed stands where it is.
    SimArena over;
    auto* idle = over.Spawn<WeedChaser>({4.0f, 0.0f, 0.0f});
    over.Step();
    over.HeroHealth().TakeDamage(1000.0f);
    // Without this check the test could pass or fail for a reason other than the state gate.
    ASSERT_EQ(over.game->State(), GameState::GameOver);
    const Vec3 at = idle->Object().Position();
    const float wobble = idle->WobblePhase();
    over.Step(30);
    EXPECT_EQ(idle->Object().Position(), at);
    EXPECT_EQ(idle->WobblePhase(), wobble);
}

// ------------------------------------------------------------- spitter ----

class SpitterBands : public ::testing::Test {
protected:
    // A flower at the origin with its spit held back, hero at distance d to
    // the right.
    SpitterFlower* Place(float d) {
        arena.PlaceHero({d, 0.0f, 0.0f});
        flower = arena.Spawn<SpitterFlower>({0.0f, 0.0f, 0.0f}, "Spitter");
        arena.scene->Step(0.0f);  // start step, no time
        // Written after the start step, which draws this timer. A value of 100 is far beyond the
        // few frames stepped here, so no spit interferes.
        EnemyTestAccess::SpitTimer(*flower) = 100.0f;
        return flower;
    }
    // Googletest builds a new fixture object for each test, so no enemy or shot carries over
    // between them.
    SimArena arena;
    // Null until the test calls Place.
    SpitterFlower* flower = nullptr;
};

TEST_F(SpitterBands, ApproachesCirclesOrBacksAwayByDistance) {
    enum Move { Approach, Circle, Retreat };
    struct Case {
        float distance;
        Move move;
    };
    // Default range 5.2: approach beyond 5.6, back away below 4.6, both ends
    // circling.
    const std::vector<Case> cases = {{5.61f, Approach}, {5.6f, Circle}, {5.2f, Circle},
                                     {4.6f, Circle},    {4.59f, Retreat}, {9.0f, Approach}, {1.0f, Retreat}};
    // The band is lopsided about the range: 5.2 - 0.6 = 4.6 below and 5.2 + 0.4 = 5.6 above. The
    // cases 4.59 and 5.61 lie just outside it.
    for (const Case& c : cases) {
        // Shadows the fixture's arena in purpose: each distance needs a flower that has not moved
        // yet.
        SimArena local;
        local.PlaceHero({c.distance, 0.0f, 0.0f});
        auto* f = local.Spawn<SpitterFlower>({0.0f, 0.0f, 0.0f}, "Spitter");
        local.scene->Step(0.0f);
        EnemyTestAccess::SpitTimer(*f) = 100.0f;
        local.Step();
        const Vec3 p = f->Object().Position();
        const float step = f->moveSpeed * Dt;
        switch (c.move) {
            case Approach:
                // The hero is to the right, so approaching is +x and retreating is -x, both at
                // full speed.
                EXPECT_NEAR(p.x, step, 1e-6f) << c.distance;
                EXPECT_NEAR(p.y, 0.0f, 1e-6f) << c.distance;
                break;
            case Retreat:
                EXPECT_NEAR(p.x, -step, 1e-6f) << c.distance;
                EXPECT_NEAR(p.y, 0.0f, 1e-6f) << c.distance;
                break;
            case Circle:
                // Circling moves along the tangent, which is vertical here, so x does not change.
                EXPECT_NEAR(p.x, 0.0f, 1e-6f) << c.distance;
                // The sense is random, hence the absolute value. Circling runs at 0.55 of the
                // walking speed.
                EXPECT_NEAR(std::fabs(p.y), step * 0.55f, 1e-6f) << c.distance;
                break;
        }
    }
}

// The strafe timer starts at 0, so it has run out by the first circling frame and flips the sense
// the start step drew. A seed that draws +1 therefore shows -1 after one step.
TEST(SpitterFlower, FirstCirclingFrameReversesTheStartingSense) {
    for (std::uint64_t seed : {3u, 4u, 5u, 6u}) {
        SimArena arena;
        arena.PlaceHero({5.0f, 0.0f, 0.0f});
        auto* flower = arena.Spawn<SpitterFlower>({0.0f, 0.0f, 0.0f}, "Spitter");
        // The start step draws the spit timer, then the sense; replay the draws.
        Random::InitState(seed);
        const float spit = Random::Range(0.8f, 2.3f);
        // Must mirror the start step's second draw exactly: below 0.5 is -1, otherwise +1.
        // Swapping the two draws would give other values for both.
        const float startDir = Random::Range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
        // Rewinds the generator so the real start step sees the same sequence. Nothing that draws
        // may come between this and the step.
        Random::InitState(seed);
        arena.Step();  // start step and the first frame, in the band
        // One Dt is already off the drawn value, because this step runs a timed frame as well as
        // the start step.
        EXPECT_NEAR(flower->SpitTimer(), spit - Dt, 1e-6f) << "the spit timer is the first draw";
        EXPECT_EQ(flower->StrafeDir(), -startDir) << "the strafe timer starts at 0";
        // +1 circles clockwise: hero to the right, tangent (-n.y, n.x) = (0, 1).
        EXPECT_NEAR(flower->Object().Position().y, flower->StrafeDir() * flower->moveSpeed * 0.55f * Dt, 1e-6f);
    }
}

TEST_F(SpitterBands, ReversesAgainWhenItsStrafeTimerRunsOut) {
    Place(5.0f);
    // Read after Place, so the test does not depend on which sense was drawn.
    const float dir = flower->StrafeDir();
    // Half a frame: the next step takes it from 0.5 * Dt to -0.5 * Dt, which triggers the
    // reversal.
    EnemyTestAccess::StrafeTimer(*flower) = 0.5f * Dt;
    arena.Step();
    EXPECT_EQ(flower->StrafeDir(), -dir);
    // On reversing, a new duration is drawn from 1.4 to 2.4 seconds.
    EXPECT_GE(flower->StrafeTimer(), 1.4f);
    EXPECT_LE(flower->StrafeTimer(), 2.4f);
    // The new timer holds at least 1.4 seconds, so one more frame cannot use it up.
    arena.Step();
    EXPECT_EQ(flower->StrafeDir(), -dir) << "and keeps its sense until the new timer runs out";
}

TEST_F(SpitterBands, FacesTheHeroWhileCircling) {
    // A negative distance puts the hero on the left.
    Place(-5.0f);
    arena.Step();
    // Circling moves the flower vertically here, so the facing has to come from the hero's side
    // and not from the direction of travel.
    EXPECT_TRUE(flower->Object().GetBehaviour<SpriteRenderer>()->flipX) << "hero to the left";
    // Placed relative to the flower, which has drifted while circling; the distance is 5 again,
    // inside the band.
    arena.PlaceHero(flower->Object().Position() + Vec3{5.0f, 0.0f, 0.0f});
    arena.Step();
    EXPECT_FALSE(flower->Object().GetBehaviour<SpriteRenderer>()->flipX);
}

TEST_F(SpitterBands, SlowedFlowerCirclesAndReloadsAtHalfSpeedButTurnsOnTime) {
    Place(5.0f);
    // Both timers are set well above one frame, so neither runs out and gets redrawn during the
    // measured step.
    EnemyTestAccess::SpitTimer(*flower) = 2.0f;
    EnemyTestAccess::StrafeTimer(*flower) = 1.0f;
    Slow(*flower);
    const Vec3 before = flower->Object().Position();
    arena.Step();
    const float moved = (flower->Object().Position() - before).Magnitude();
    // The two factors multiply: 0.55 for circling times 0.5 for the slow leaves 0.275 of the
    // walking speed.
    EXPECT_NEAR(moved, flower->moveSpeed * 0.55f * 0.5f * Dt, 1e-6f);
    EXPECT_NEAR(flower->SpitTimer(), 2.0f - Dt * 0.5f, 1e-6f);
    EXPECT_NEAR(flower->StrafeTimer(), 1.0f - Dt, 1e-6f) << "the strafe timer is not slowed";
}

TEST(SpitterFlower, StartStepDrawsSpitTimerAndSense) {
    bool sawMinus = false, sawPlus = false;
    // Fixed seeds keep the result repeatable, and 24 of them are enough for both senses to turn
    // up.
    for (std::uint64_t seed = 1; seed <= 24; ++seed) {
        SimArena::Options o;
        o.seed = seed;
        SimArena arena(o);
        auto* f = arena.Spawn<SpitterFlower>({2.0f, 2.0f, 0.0f}, "Spitter");
        arena.scene->Step(0.0f);
        EXPECT_GE(f->SpitTimer(), 0.8f);
        EXPECT_LE(f->SpitTimer(), 2.3f);
        (f->StrafeDir() < 0 ? sawMinus : sawPlus) = true;
        // The sense is a pure sign; another magnitude would change the circling speed.
        EXPECT_EQ(std::fabs(f->StrafeDir()), 1.0f);
        EXPECT_EQ(SpriteFactory::KeyOf(f->Object().GetBehaviour<SpriteRenderer>()->sprite.get()), "spitter");
    }
    EXPECT_TRUE(sawMinus && sawPlus) << "both senses occur";
}

TEST(SpitterFlower, SpitsOnlyWithinElevenUnits) {
    struct Case {
        float distance;
        bool spits;
    };
    // The limit is strict and uses the distance before the move: at 11.0 the flower walks closer
    // in that same frame and still does not spit.
    for (const Case c : {Case{11.0f, false}, Case{10.99f, true}, Case{6.0f, true}, Case{14.0f, false}}) {
        SimArena arena;
        // Flower at the left edge (kept inside x 7.6 by the clamp), hero to the right.
        arena.PlaceHero({-7.0f + c.distance, 0.0f, 0.0f});
        auto* f = arena.Spawn<SpitterFlower>({-7.0f, 0.0f, 0.0f}, "Spitter");
        arena.scene->Step(0.0f);
        // A timer at 0 makes the spit due at once, leaving distance as the deciding condition.
        EnemyTestAccess::SpitTimer(*f) = 0.0f;
        arena.Step();
        EXPECT_EQ(arena.ActiveShots(false), c.spits ? 1 : 0) << c.distance;
        if (c.spits) {
            // Exact equality: the timer is set to the full interval, and the bit by which it had
            // passed zero is not carried over.
            EXPECT_EQ(f->SpitTimer(), f->spitInterval);
        }
    }
}

TEST(SpitterFlower, SpitLeavesHalfAUnitAheadTowardsWhereTheHeroWas) {
    SimArena arena;
    arena.PlaceHero({3.0f, 4.0f, 0.0f});
    auto* f = arena.Spawn<SpitterFlower>({-3.0f, -4.0f, 0.0f}, "Spitter");
    arena.scene->Step(0.0f);
    EnemyTestAccess::SpitTimer(*f) = 0.0f;
    arena.Step();  // distance 10: walks in, then spits
    const Projectile* spit = FirstShot(false);
    // Stops here if nothing was fired, since FirstShot then returned null.
    ASSERT_NE(spit, nullptr);
    // From (-3, -4) to (3, 4) is (6, 8), length 10, so the unit direction is (0.6, 0.8). Walking
    // along that line does not change it.
    const Vec3 n{0.6f, 0.8f, 0.0f};
    // Position after this frame's move, plus n * 0.5. The projectile has not
    // flown yet: it was fired during the frame steps, after its own.
    const Vec3 want = f->Object().Position() + n * 0.5f;
    const Vec3 got = spit->Object().Position();
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(spit->Dir().x, 0.6f, 1e-5f);
    EXPECT_NEAR(spit->Dir().y, 0.8f, 1e-5f);
    EXPECT_EQ(spit->damage, 7.0f);
    EXPECT_EQ(spit->speed, 6.5f);
    EXPECT_FALSE(spit->fromPlayer);
}

// The reload does not wait for the hero to be in reach. The timer goes below zero and stays there
// until a spit is possible.
TEST(SpitterFlower, TimerRunsDownWhileHeroIsFarSoItSpitsOnArrival) {
    SimArena arena;
    arena.PlaceHero({40.0f, 0.0f, 0.0f});
    auto* f = arena.Spawn<SpitterFlower>({0.0f, 0.0f, 0.0f}, "Spitter");
    arena.scene->Step(0.0f);
    EnemyTestAccess::SpitTimer(*f) = 0.5f;
    // The flower walks towards the hero meanwhile, but the clamp at x 7.6 keeps the gap above 32,
    // far outside the reach of 11.
    arena.Step(60);
    EXPECT_EQ(arena.ActiveShots(false), 0);
    EXPECT_LT(f->SpitTimer(), 0.0f);
    // Eight units is inside the reach of 11 but beyond the circling band, so spitting does not
    // depend on being in the band.
    arena.PlaceHero(f->Object().Position() + Vec3{8.0f, 0.0f, 0.0f});
    arena.Step();
    EXPECT_EQ(arena.ActiveShots(false), 1) << "spits in the first frame within reach";
}

// -------------------------------------------------------------- beetle ----

class BeetleCycle : public ::testing::Test {
protected:
    // The contact damage has to be set between spawning and the start step, which saves it as the
    // walking value to restore after a charge. Tests pass another value to stand for a later room.
    ThornBeetle* Place(Vec3 beetlePos, Vec3 heroPos, float walkingContact = 9.0f) {
        arena.PlaceHero(heroPos);
        beetle = arena.Spawn<ThornBeetle>(beetlePos, "Beetle");
        beetle->contactDamage = walkingContact;  // as the spawner would
        arena.scene->Step(0.0f);
        return beetle;
    }
    // Frames until the beetle leaves `s`, at most `limit`.
    int FramesIn(ThornBeetle::BeetleState s, int limit = 400) {
        int n = 0;
        // The frame in which the state changes is counted too, and a beetle not in `s` gives 0.
        // The limit keeps a state that does not end from hanging the test.
        while (beetle->State() == s && n < limit) {
            arena.Step();
            ++n;
        }
        return n;
    }
    SimArena arena;
    // Null until Place is called; FramesIn dereferences it, so Place comes first.
    ThornBeetle* beetle = nullptr;
};

TEST_F(BeetleCycle, WalksShakesChargesRestsAndWalksAgain) {
    // The offset (4, 3) is 5 units, inside the telegraph distance of 6.5.
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    EXPECT_GE(beetle->StateTimer(), 0.6f);
    EXPECT_LE(beetle->StateTimer(), 1.6f);
    EXPECT_EQ(beetle->SavedContactDamage(), 9.0f);
    // Expiring the walking timer lets the very next frame start the tell.
    EnemyTestAccess::StateTimer(*beetle) = 0.0f;
    arena.Step();
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Telegraph) << "hero within 6.5";
    EXPECT_EQ(beetle->contactDamage, 9.0f);
    const auto* sr = beetle->Object().GetBehaviour<SpriteRenderer>();

    // 0.55 s of shaking in place, tinted.
    arena.Step();
    EXPECT_EQ(sr->color, ThornBeetle::TelegraphTint);
    const Vec3 shakeFrom = beetle->Object().Position();
    // The 1 is the telegraph frame already stepped above. States end on whole frames, hence the
    // margin of 1.5 frames.
    const int telegraph = 1 + FramesIn(ThornBeetle::BeetleState::Telegraph);
    EXPECT_NEAR(telegraph * Dt, 0.55f, 1.5f * Dt);
    // A shake moves at most 0.03 on each axis, so at most about 0.042 in length; 0.045 per frame
    // is a safe upper bound.
    EXPECT_LT((beetle->Object().Position() - shakeFrom).Magnitude(), 0.03f * 1.5f * telegraph);
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Charge);
    EXPECT_EQ(sr->color, Rgba::White());
    EXPECT_EQ(beetle->contactDamage, 14.0f);

    // The charge is aimed once and does not steer.
    const Vec3 aim = beetle->ChargeDir();
    EXPECT_NEAR(aim.Magnitude(), 1.0f, 1e-5f);
    // The hero jumps well off the aimed line, so a beetle that steered would fail the direction
    // checks below.
    arena.PlaceHero({5.0f, -4.0f, 0.0f});
    const Vec3 chargeFrom = beetle->Object().Position();
    const int charge = FramesIn(ThornBeetle::BeetleState::Charge);
    const Vec3 travelled = beetle->Object().Position() - chargeFrom;
    EXPECT_NEAR(charge * Dt, 0.55f, 1.5f * Dt);
    // About 8.5 * 0.55 = 4.7 units along roughly (0.8, 0.6), ending near (-0.3, 2.8). That is
    // inside the arena, so the clamp does not shorten the path.
    EXPECT_NEAR(travelled.Magnitude(), 8.5f * Dt * charge, 1e-3f);
    EXPECT_NEAR(travelled.Normalized().x, aim.x, 1e-4f);
    EXPECT_NEAR(travelled.Normalized().y, aim.y, 1e-4f);
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Recover);
    EXPECT_EQ(beetle->contactDamage, 9.0f) << "walking damage is back";

    const Vec3 restAt = beetle->Object().Position();
    const int recover = FramesIn(ThornBeetle::BeetleState::Recover);
    EXPECT_NEAR(recover * Dt, 0.7f, 1.5f * Dt);
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Amble);
    EXPECT_EQ(beetle->Object().Position(), restAt) << "stands still while recovering";
    // The walk after a rest is drawn from 0.8 to 1.8 seconds, a little longer than the first
    // walk's 0.6 to 1.6.
    EXPECT_GE(beetle->StateTimer(), 0.8f);
    EXPECT_LE(beetle->StateTimer(), 1.8f);
}

TEST_F(BeetleCycle, KeepsWalkingUntilTheHeroIsCloserThanSixAndAHalf) {
    // Starts 8 units apart, so 1.5 units must be walked before the tell can begin.
    Place({-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    // With the timer already spent, distance alone holds the beetle in its walk.
    EnemyTestAccess::StateTimer(*beetle) = 0.0f;
    int frames = 0;
    while (beetle->State() == ThornBeetle::BeetleState::Amble && frames < 600) {
        const float before = Distance(beetle->Object().Position(), arena.HeroPos());
        arena.Step();
        ++frames;
        const float after = Distance(beetle->Object().Position(), arena.HeroPos());
        if (beetle->State() == ThornBeetle::BeetleState::Amble) {
            EXPECT_GE(after, 6.5f) << "still walking only while 6.5 or more away";
        } else {
            EXPECT_LT(after, 6.5f);
            // Far enough before the step and close enough after it: the distance is checked after
            // that frame's walking.
            EXPECT_GE(before, 6.5f) << "telegraphs in the first frame it is closer";
        }
    }
    EXPECT_EQ(beetle->State(), ThornBeetle::BeetleState::Telegraph);
    // Guards against a tell that starts almost at once, which the loop alone would accept.
    EXPECT_GT(frames, 30);
}

TEST_F(BeetleCycle, SlowedChargeCoversHalfTheGroundInTheSameTime) {
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    // An expired telegraph makes the next frame aim and start the charge, skipping the walk and
    // the wait.
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Telegraph;
    EnemyTestAccess::StateTimer(*beetle) = 0.0f;
    arena.Step();
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Charge);
    // The slow lasts 1.6 seconds and so covers the whole 0.55 second charge.
    Slow(*beetle);
    arena.PlaceHero({0.0f, 4.0f, 0.0f});  // out of the way
    const Vec3 from = beetle->Object().Position();
    const int frames = FramesIn(ThornBeetle::BeetleState::Charge);
    EXPECT_NEAR(frames * Dt, 0.55f, 1.5f * Dt) << "the charge lasts as long";
    // About 8.5 * 0.5 * 0.55 = 2.3 units, against 4.7 at full speed.
    EXPECT_NEAR((beetle->Object().Position() - from).Magnitude(), 8.5f * 0.5f * Dt * frames, 1e-3f);
}

TEST_F(BeetleCycle, ChargeHurtsFourteenInEveryRoomWalkingHurtsTheRoomValue) {
    // Room 9's walking contact damage is 9 * 1.64 = 14.76.
    Place({-3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 14.76f);
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Telegraph;
    EnemyTestAccess::StateTimer(*beetle) = 0.0f;
    arena.Step();
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Charge);
    // The charge sets 14 outright, even though that is lower than this beetle's walking damage.
    EXPECT_EQ(beetle->contactDamage, 14.0f);
    const float hp = arena.HeroHealth().currentHp;
    // The hero is 3 units away and the charge covers about 4.7, so the beetle runs into him.
    FramesIn(ThornBeetle::BeetleState::Charge);
    // The contact cooldown of 0.8 seconds outlasts the 0.55 second charge, so a second hit cannot
    // fall within it.
    EXPECT_FLOAT_EQ(arena.HeroHealth().currentHp, hp - 14.0f) << "one hit, at charge damage";
    EXPECT_FLOAT_EQ(beetle->contactDamage, 14.76f);
}

TEST_F(BeetleCycle, SlowedTellAndRestLastAsLong) {
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Telegraph;
    EnemyTestAccess::StateTimer(*beetle) = 0.55f;
    Slow(*beetle);
    const int telegraph = FramesIn(ThornBeetle::BeetleState::Telegraph);
    EXPECT_NEAR(telegraph * Dt, 0.55f, 1.5f * Dt);
    FramesIn(ThornBeetle::BeetleState::Charge);
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Recover);
    // Slowed again because tell, charge and rest add up to 0.55 + 0.55 + 0.7 = 1.8 seconds, more
    // than one slow lasts.
    Slow(*beetle);
    const int recover = FramesIn(ThornBeetle::BeetleState::Recover);
    // Shows that the slow was active for the whole rest, so the duration below really is that of a
    // slowed beetle.
    EXPECT_GT(beetle->SlowTimeLeft(), 0.0f);
    EXPECT_NEAR(recover * Dt, 0.7f, 1.5f * Dt);
}

// The tell shakes by (u, v) * 0.03, u then v drawn from [-1, 1], and its tint
// is written after the hit flash, so it shows through a hit. The white at the
// end of the tell also clears a slow tint until a later flash ends.
TEST_F(BeetleCycle, TellShakesUThenVAndItsTintWinsOverTheFlash) {
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Telegraph;
    EnemyTestAccess::StateTimer(*beetle) = 0.55f;
    const auto* sr = beetle->Object().GetBehaviour<SpriteRenderer>();
    beetle->TakeDamage(1.0f, false, false, {});  // the flash runs
    for (std::uint64_t seed : {21u, 22u, 23u}) {
        Random::InitState(seed);
        const float u = Random::Range(-1.0f, 1.0f);
        const float v = Random::Range(-1.0f, 1.0f);
        // Rewound after reading u and v, so the beetle's own shake draws the same two numbers.
        Random::InitState(seed);
        const Vec3 from = beetle->Object().Position();
        arena.Step();
        const Vec3 moved = beetle->Object().Position() - from;
        EXPECT_NEAR(moved.x, u * 0.03f, 1e-6f) << "seed " << seed;
        EXPECT_NEAR(moved.y, v * 0.03f, 1e-6f) << "seed " << seed;
        EXPECT_EQ(sr->color, ThornBeetle::TelegraphTint) << "the tell's tint, not the flash";
    }

    // Slowed, with the slow tint showing once the flash is over.
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Recover;
    // Ten seconds keep the beetle resting while the flash runs out and leaves the slow tint.
    EnemyTestAccess::StateTimer(*beetle) = 10.0f;
    Slow(*beetle);
    arena.Step(10);
    ASSERT_EQ(sr->color, EnemyBase::SlowTint);
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Telegraph;
    EnemyTestAccess::StateTimer(*beetle) = 0.5f * Dt;
    arena.Step();
    ASSERT_EQ(beetle->State(), ThornBeetle::BeetleState::Charge);
    // The slow is still running, so the white below comes from the end of the tell and not from
    // the slow ending.
    ASSERT_GT(beetle->SlowTimeLeft(), 0.0f);
    EXPECT_EQ(sr->color, Rgba::White());
    arena.Step(5);
    EXPECT_EQ(sr->color, Rgba::White()) << "no flash ran since: the slow tint stays off";
}

TEST_F(BeetleCycle, DoesNothingWithoutAHero) {
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f});
    // Charging is the state with the most to lose: without the hero check the beetle would visibly
    // move and its timer would fall.
    EnemyTestAccess::State(*beetle) = ThornBeetle::BeetleState::Charge;
    EnemyTestAccess::StateTimer(*beetle) = 0.3f;
    arena.hero->Object().Destroy();
    // A step of zero seconds removes the hero without using up any of the 0.3 seconds, so the
    // exact comparison below holds.
    arena.scene->Step(0.0f);  // the hero goes at the end of this frame
    const Vec3 p = beetle->Object().Position();
    arena.Step(30);
    EXPECT_EQ(beetle->Object().Position(), p);
    EXPECT_EQ(beetle->State(), ThornBeetle::BeetleState::Charge);
    EXPECT_EQ(beetle->StateTimer(), 0.3f);
}

TEST_F(BeetleCycle, NoTimerRunsOutsidePlaying) {
    // The hero is 4 units away, so a walking timer that ran out would lead straight to the tell.
    Place({-4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    const float timer = beetle->StateTimer();
    arena.HeroHealth().TakeDamage(1000.0f);  // the run is lost
    ASSERT_EQ(arena.game->State(), GameState::GameOver);
    const Vec3 p = beetle->Object().Position();
    arena.Step(120);
    EXPECT_EQ(beetle->StateTimer(), timer);
    // Staying in Amble with the hero this close confirms that the state logic is halted as well as
    // the movement.
    EXPECT_EQ(beetle->State(), ThornBeetle::BeetleState::Amble);
    EXPECT_EQ(beetle->Object().Position(), p);
}

}  // namespace
