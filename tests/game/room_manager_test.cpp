// The room manager: each room's spawn sequence and when its clear check is
// armed, wave sizes, strength by room, the boss rooms, which kinds come where,
// the edge points, minions, resets, and a reset or new room stopping a wave
// that is still arriving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Scripts/KingMushroom.h"
#include "Scripts/MetaSave.h"
#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/WeedChaser.h"
#include "support/SimArena.h"

// Forwards to the parts of RoomManager that the tests below read or drive directly, such as the
// armed flag, the check timer and the kind and edge draws. Tests use it in two ways: they start a
// room and watch the wave come in frame by frame, or they set the room number and call a single
// step with no wave running. The random tests reseed the shared Random and replay the same draws
// by hand, so the order and number of draws in the room manager are part of what is fixed here.
struct RoomManagerTestAccess {
    static bool RoomActive(const RoomManager& r) { return r.roomActive; }
    static float ClearCheckTimer(const RoomManager& r) { return r.clearCheckTimer; }
    // Returned by reference so that a test can set the room, and with it the strength of spawned
    // enemies, without StartRoom and the wave it begins.
    static int& CurrentRoom(RoomManager& r) { return r.currentRoom; }
    static RoomManager::EnemyKind PickKind(RoomManager& r, int room) { return r.PickKind(room); }
    static Vec3 RandomEdgePos(RoomManager& r) { return r.RandomEdgePos(); }
    static Vec3 EdgePosAwayFrom(const Vec3* hero, float minDistance) {
        return RoomManager::EdgePosAwayFrom(hero, minDistance);
    }
    static void SpawnEnemy(RoomManager& r, RoomManager::EnemyKind k, Vec3 p) { r.SpawnEnemy(k, p); }
};

namespace {

using Access = RoomManagerTestAccess;
using Kind = RoomManager::EnemyKind;
constexpr float Dt = SimArena::FrameTime;

// With wired set, the game manager drives the rooms: StartRun opens room 1 and BackToMenu resets.
// Without it a test calls StartRoom itself.
SimArena::Options WithRooms(bool wired = false) {
    SimArena::Options o;
    o.roomManager = true;
    o.wireRooms = wired;
    return o;
}

// Every enemy behaviour in the scene, in creation order.
std::vector<EnemyBase*> Enemies(const Scene& scene) {
    // Walks the scene and not EnemyBase::All, because a new enemy registers only in its start
    // step, one frame after it was spawned. The registry would report each arrival a frame late.
    std::vector<EnemyBase*> out;
    scene.ForEachBehaviour<EnemyBase>([&](EnemyBase& e) { out.push_back(&e); });
    return out;
}

struct Arrival {
    double time;
    std::string name;
};

// Steps until `seconds` have passed, noting when each enemy first appears and
// when the clear check is armed.
struct WaveWatch {
    std::vector<Arrival> arrivals;
    // Negative means not armed so far. Only the first arming is kept, so a later room does not
    // overwrite it.
    double armedAt = -1.0;

    void Run(SimArena& arena, double seconds, bool killOnArrival = false) {
        // Only enemies that come in from now on count.
        std::map<ObjectId, bool> seen;
        // Keyed by object id and not by pointer, since a newcomer may be given the memory of an
        // enemy that was killed.
        for (EnemyBase* e : Enemies(*arena.scene)) seen.emplace(e->Object().Id(), true);
        const double end = arena.Time() + seconds;
        // The small margin absorbs rounding in the summed frame times, which could otherwise add
        // one frame too many.
        while (arena.Time() < end - 1e-9) {
            arena.Step();
            for (EnemyBase* e : Enemies(*arena.scene)) {
                // emplace reports true only for an id not met before, so each enemy is noted once,
                // in the frame it appears. This comes before the kill below, so an enemy cannot
                // die uncounted.
                if (seen.emplace(e->Object().Id(), true).second) arrivals.push_back({arena.Time(), e->Object().Name()});
                // An enemy is skipped in the frame it appears, as it is not registered yet, and is
                // killed one frame later.
                if (killOnArrival && e->IsRegistered() && e->IsAlive()) e->TakeDamage(10000.0f, false, false, {});
            }
            if (armedAt < 0.0 && Access::RoomActive(*arena.rooms)) armedAt = arena.Time();
        }
    }
};

TEST(RoomManager, RoomOneSendsFourWeedsAQuarterSecondApartThenArms) {
    SimArena arena(WithRooms());
    arena.rooms->StartRoom(1);
    EXPECT_FALSE(Access::RoomActive(*arena.rooms));
    WaveWatch watch;
    watch.Run(arena, 2.0);
    ASSERT_EQ(watch.arrivals.size(), 4u);
    // A wait of 0.6 s, then a quarter of a second between enemies. The tolerance of half a frame
    // allows exactly one frame for each arrival: 36, 51, 66 and 81.
    const double expected[] = {0.6, 0.85, 1.1, 1.35};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(watch.arrivals[i].time, expected[i], 0.5 * Dt) << "enemy " << i;
        EXPECT_EQ(watch.arrivals[i].name, "Weed");
    }
    EXPECT_NEAR(watch.armedAt, 1.6, 0.5 * Dt) << "armed 0.25 s after the last, the last wait included";
    for (EnemyBase* e : Enemies(*arena.scene)) {
        ASSERT_NE(dynamic_cast<WeedChaser*>(e), nullptr);
        // Room 1 gives the plain values, as its strength factor is 1 + (1 - 1) * 0.22 = 1.
        EXPECT_EQ(e->maxHp, 30.0f);
        EXPECT_EQ(e->currentHp, 30.0f);
        EXPECT_EQ(e->contactDamage, 8.0f);
        EXPECT_EQ(e->coinValue, 1);
        EXPECT_EQ(e->moveSpeed, 1.7f);
        EXPECT_EQ(e->HitRadius, 0.45f);
    }
}

TEST(RoomManager, WaveSizesAndArmingTimesByRoom) {
    struct Case {
        int room;
        std::size_t wave;
        double armedAt;
    };
    // Regular rooms send room + 3 enemies with a limit of 11, which rooms 8 and 9 both show. The
    // check is armed at 0.6 + 0.25 * wave: for room 6 that is 0.6 + 9 * 0.25 = 2.85. Boss rooms
    // send their three at once and arm in the same frame.
    const std::vector<Case> cases = {{1, 4, 1.6},  {2, 5, 1.85}, {3, 6, 2.1},  {4, 7, 2.35}, {5, 3, 0.6},
                                     {6, 9, 2.85}, {7, 10, 3.1}, {8, 11, 3.35}, {9, 11, 3.35}, {10, 3, 0.6}};
    for (const Case& c : cases) {
        SimArena arena(WithRooms());
        arena.PlaceHero({0.0f, -20.0f, 0.0f});  // far off: nothing reaches him
        arena.rooms->StartRoom(c.room);
        WaveWatch watch;
        watch.Run(arena, 4.0);
        EXPECT_EQ(watch.arrivals.size(), c.wave) << "room " << c.room;
        EXPECT_NEAR(watch.armedAt, c.armedAt, 0.5 * Dt) << "room " << c.room;
        // Boss rooms are left out because their enemies arrive together, with no gap to measure.
        for (std::size_t i = 1; i < watch.arrivals.size() && c.room % 5 != 0; ++i)
            EXPECT_NEAR(watch.arrivals[i].time - watch.arrivals[i - 1].time, 0.25, 0.5 * Dt);
    }
}

TEST(RoomManager, BossRoomsSendTheKingAndTwoWeedsAtOnce) {
    for (int room : {5, 10}) {
        SimArena arena(WithRooms());
        arena.rooms->StartRoom(room);
        WaveWatch watch;
        watch.Run(arena, 1.0);
        ASSERT_EQ(watch.arrivals.size(), 3u);
        for (const Arrival& a : watch.arrivals) EXPECT_NEAR(a.time, 0.6, 0.5 * Dt);
        EXPECT_NEAR(watch.armedAt, 0.6, 0.5 * Dt);
        const auto enemies = Enemies(*arena.scene);
        // The boss is created first and the list is in creation order, so it is at index 0 and the
        // weeds are at 1 and 2.
        auto* boss = dynamic_cast<KingMushroom*>(enemies[0]);
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->Object().Name(), "KingMushroom");
        // The king has a rule of his own: his hit points double from room 5 to room 10, while the
        // weeds follow the per-room factors below.
        EXPECT_EQ(boss->maxHp, room == 5 ? 320.0f : 640.0f);
        EXPECT_EQ(boss->currentHp, boss->maxHp);
        EXPECT_EQ(boss->coinValue, 25);
        EXPECT_EQ(boss->moveSpeed, 0.85f);
        EXPECT_EQ(boss->HitRadius, 0.95f);
        // Hit points grow by 22% and contact damage by 8% of the base for each room after the
        // first. In room 5 that is 1.88 and 1.32, so a weed has 56.4 hit points and deals 10.56.
        const float h = 1.0f + static_cast<float>(room - 1) * 0.22f;
        const float c = 1.0f + static_cast<float>(room - 1) * 0.08f;
        for (int i : {1, 2}) {
            ASSERT_NE(dynamic_cast<WeedChaser*>(enemies[i]), nullptr);
            EXPECT_EQ(enemies[i]->maxHp, 30.0f * h);
            EXPECT_EQ(enemies[i]->contactDamage, 8.0f * c);
        }
        EXPECT_TRUE(arena.rooms->IsBossRoom());
    }
}

// The position is read one frame into the boss's walk. At 0.85 units a second he covers about
// 0.014 in a frame, which is why the tolerance is 0.02.
TEST(RoomManager, BossIsPlacedAtTheTopWithUnscaledContactDamage) {
    SimArena arena(WithRooms());
    arena.rooms->StartRoom(10);
    arena.Step(36);  // 0.6 s
    const auto enemies = Enemies(*arena.scene);
    ASSERT_FALSE(enemies.empty());
    // Placed at (0, 3.4); by the time we look it has walked its first frame.
    EXPECT_NEAR(enemies[0]->Object().Position().x, 0.0f, 0.02f);
    EXPECT_NEAR(enemies[0]->Object().Position().y, 3.4f, 0.02f);
    EXPECT_EQ(enemies[0]->contactDamage, 12.0f) << "room 10 boss walks into the hero for 12, as in room 5";
}

TEST(RoomManager, HitPointsAndContactDamageByRoom) {
    struct Case {
        int room;
        Kind kind;
        float hp;
        float contact;
        float speed;
        int coins;
        const char* name;
    };
    // Expected values are the base times the room's factors. A beetle in room 9: 44 * (1 + 8 *
    // 0.22) = 121.44 hit points and 9 * (1 + 8 * 0.08) = 14.76 contact damage. Speed and coins do
    // not change with the room.
    const std::vector<Case> cases = {
        {1, Kind::Weed, 30.0f, 8.0f, 1.7f, 1, "Weed"},
        {1, Kind::Spitter, 24.0f, 6.0f, 1.3f, 2, "Spitter"},
        {1, Kind::Beetle, 44.0f, 9.0f, 1.5f, 2, "Beetle"},
        {2, Kind::Weed, 36.60f, 8.64f, 1.7f, 1, "Weed"},
        {2, Kind::Spitter, 29.28f, 6.48f, 1.3f, 2, "Spitter"},
        {2, Kind::Beetle, 53.68f, 9.72f, 1.5f, 2, "Beetle"},
        {5, Kind::Weed, 56.40f, 10.56f, 1.7f, 1, "Weed"},
        {5, Kind::Spitter, 45.12f, 7.92f, 1.3f, 2, "Spitter"},
        {5, Kind::Beetle, 82.72f, 11.88f, 1.5f, 2, "Beetle"},
        {9, Kind::Weed, 82.80f, 13.12f, 1.7f, 1, "Weed"},
        {9, Kind::Spitter, 66.24f, 9.84f, 1.3f, 2, "Spitter"},
        {9, Kind::Beetle, 121.44f, 14.76f, 1.5f, 2, "Beetle"},
        {10, Kind::Weed, 89.40f, 13.76f, 1.7f, 1, "Weed"},
        {10, Kind::Spitter, 71.52f, 10.32f, 1.3f, 2, "Spitter"},
        {10, Kind::Beetle, 131.12f, 15.48f, 1.5f, 2, "Beetle"},
        // Any other kind value makes a weed.
        {3, static_cast<Kind>(7), 43.20f, 9.28f, 1.7f, 1, "Weed"},
        {3, static_cast<Kind>(-1), 43.20f, 9.28f, 1.7f, 1, "Weed"},
    };
    for (const Case& c : cases) {
        SimArena arena(WithRooms());
        // Setting the number alone is enough for the strength and starts no wave, so the enemy
        // spawned next is the only one in the scene.
        Access::CurrentRoom(*arena.rooms) = c.room;
        Access::SpawnEnemy(*arena.rooms, c.kind, {2.0f, 3.0f, 0.0f});
        const auto enemies = Enemies(*arena.scene);
        ASSERT_EQ(enemies.size(), 1u);
        EnemyBase* e = enemies[0];
        const std::string what = std::string(c.name) + " in room " + std::to_string(c.room);
        EXPECT_EQ(e->Object().Name(), c.name) << what;
        EXPECT_NEAR(e->maxHp, c.hp, 0.005f) << what;
        EXPECT_NEAR(e->contactDamage, c.contact, 0.005f) << what;
        EXPECT_EQ(e->currentHp, e->maxHp) << what;
        EXPECT_EQ(e->moveSpeed, c.speed) << what;
        EXPECT_EQ(e->coinValue, c.coins) << what;
        EXPECT_EQ(e->Object().Position(), (Vec3{2.0f, 3.0f, 0.0f})) << what;
        // The last branch covers weeds and the out-of-range kinds alike, so those must produce a
        // real WeedChaser and not just the name.
        const bool rightClass = c.kind == Kind::Spitter  ? dynamic_cast<SpitterFlower*>(e) != nullptr
                                : c.kind == Kind::Beetle ? dynamic_cast<ThornBeetle*>(e) != nullptr
                                                         : dynamic_cast<WeedChaser*>(e) != nullptr;
        EXPECT_TRUE(rightClass) << what;
        // Not registered until its start step, which keeps the spawner's values.
        EXPECT_FALSE(e->IsRegistered());
        // The start step must not put the class's default hit points back over the scaled ones, so
        // they are compared again after it.
        arena.Step();
        EXPECT_TRUE(e->IsRegistered());
        EXPECT_NEAR(e->currentHp, c.hp, 0.005f);
    }
}

TEST(RoomManager, BeetleChargeDamageIsLeftAtItsDefault) {
    SimArena arena(WithRooms());
    // Room 9 makes scaling visible: contact damage there has a factor of 1.64, and the charge
    // would read 22.96 if it were scaled as well.
    Access::CurrentRoom(*arena.rooms) = 9;
    Access::SpawnEnemy(*arena.rooms, Kind::Beetle, {2.0f, 3.0f, 0.0f});
    auto* beetle = dynamic_cast<ThornBeetle*>(Enemies(*arena.scene)[0]);
    ASSERT_NE(beetle, nullptr);
    EXPECT_EQ(beetle->chargeDamage, 14.0f);
}

TEST(RoomManager, KindsByRoomRoomOneWeedsRoomTwoNoBeetle) {
    constexpr int Draws = 4000;
    struct Case {
        int room;
        double spitter, beetle, weed;
    };
    // In room 2 the beetle's share falls to the weeds, 0.58 + 0.20 = 0.78, while the spitter's
    // stays the same. Room 1 turns every draw into a weed.
    const std::vector<Case> cases = {
        {1, 0.0, 0.0, 1.0}, {2, 0.22, 0.0, 0.78}, {3, 0.22, 0.20, 0.58}, {9, 0.22, 0.20, 0.58}};
    SimArena arena(WithRooms());
    for (const Case& c : cases) {
        std::map<Kind, int> counts;
        for (int i = 0; i < Draws; ++i) ++counts[Access::PickKind(*arena.rooms, c.room)];
        EXPECT_NEAR(counts[Kind::Spitter] / double(Draws), c.spitter, 0.03) << "room " << c.room;
        EXPECT_NEAR(counts[Kind::Beetle] / double(Draws), c.beetle, 0.03) << "room " << c.room;
        EXPECT_NEAR(counts[Kind::Weed] / double(Draws), c.weed, 0.03) << "room " << c.room;
        // The tolerance of 0.03 would let up to 120 of the 4000 draws be wrong, so a kind that
        // must not appear is also checked for exactly zero.
        if (c.beetle == 0.0) {
            EXPECT_EQ(counts[Kind::Beetle], 0) << "room " << c.room;
        }
        if (c.spitter == 0.0) {
            EXPECT_EQ(counts[Kind::Spitter], 0) << "room " << c.room;
        }
    }
}

TEST(RoomManager, PickKindDrawsOnceForEveryEnemyEvenInRoomOne) {
    SimArena arena(WithRooms());
    for (int room : {1, 2, 6}) {
        Random::InitState(99);
        Access::PickKind(*arena.rooms, room);
        // The value after the call shows how many draws it took. It must equal the second value of
        // the same seed, also in room 1 where the draw decides nothing; otherwise the draws that
        // follow would shift from room to room.
        const float next = Random::Value();
        Random::InitState(99);
        Random::Value();
        EXPECT_EQ(Random::Value(), next) << "room " << room << ": exactly one draw";
    }
    // The draw decides with the thresholds 0.22 and 0.42.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Random::InitState(seed);
        // Room 4 allows all the kinds, so the drawn value maps straight to a kind: 0.1 is a
        // spitter, 0.3 a beetle and 0.5 a weed.
        const float v = Random::Range(0.0f, 1.0f);
        Random::InitState(seed);
        const Kind k = Access::PickKind(*arena.rooms, 4);
        EXPECT_EQ(k, v < 0.22f ? Kind::Spitter : (v < 0.42f ? Kind::Beetle : Kind::Weed)) << v;
    }
}

// The reference for the edge rule: the same draws in the same order.
Vec3 EdgeCandidate() {
    // Two draws per candidate, the side first and then the place along it. The order matters
    // because the tests compare points made from the same seed.
    switch (Random::Range(0, 4)) {
        case 0: return {Random::Range(-7.0f, 7.0f), 4.2f, 0.0f};
        case 1: return {Random::Range(-7.0f, 7.0f), -4.2f, 0.0f};
        case 2: return {-7.2f, Random::Range(-4.0f, 4.0f), 0.0f};
        default: return {7.2f, Random::Range(-4.0f, 4.0f), 0.0f};
    }
}

// The draws of one enemy's start step, in its class's order.
void ReplayStartStep(const std::string& name) {
    // The results are thrown away; the calls only move the random sequence on as far as the
    // enemy's own start step does. A spitter takes two draws, a weed or a beetle one.
    if (name == "Weed") {
        Random::Range(0.0f, 2.0f * Pi);
    } else if (name == "Spitter") {
        Random::Range(0.8f, 2.3f);
        Random::Range(0.0f, 1.0f);
    } else if (name == "Beetle") {
        Random::Range(0.6f, 1.6f);
    }
}

// An enemy's name and its position at the end of the frame in which it was spawned, before it has
// moved.
struct Placed {
    std::string name;
    Vec3 pos;
};

// Steps `seconds`, noting each enemy as it appears, where it was put (it has
// not moved yet: its start step and first frame come in the next frame).
std::vector<Placed> WatchPlacements(SimArena& arena, double seconds) {
    std::vector<Placed> out;
    std::map<ObjectId, bool> seen;
    const double end = arena.Time() + seconds;
    while (arena.Time() < end - 1e-9) {
        arena.Step();
        for (EnemyBase* e : Enemies(*arena.scene))
            if (seen.emplace(e->Object().Id(), true).second) out.push_back({e->Object().Name(), e->Object().Position()});
    }
    return out;
}

// A regular wave draws, for each enemy, the kind first and then its edge point;
// each newcomer's start step draws in the next frame, before the next spawn. A
// boss room puts the boss in, then draws the two weeds' points.
TEST(RoomManager, WaveDrawsKindThenPlaceForEveryEnemyInTurn) {
    for (std::uint64_t seed : {7u, 8u, 9u}) {
        for (int room : {3, 5}) {
            SimArena arena(WithRooms());
            arena.PlaceHero({0.0f, -20.0f, 0.0f});  // every first candidate is far enough
            Random::InitState(seed);
            arena.rooms->StartRoom(room);
            // 2.5 s is enough for both rooms: the sixth and last enemy of room 3 comes at 0.6 + 5
            // * 0.25 = 1.85.
            const std::vector<Placed> got = WatchPlacements(arena, 2.5);

            // Back to the same seed, to write down by hand what the run should have drawn. One
            // draw too many or too few anywhere in the run would shift each later name and place.
            Random::InitState(seed);
            std::vector<Placed> want;
            if (room % 5 == 0) {
                // The king is placed at a fixed point without a draw. His start step and those of
                // the weeds come a frame after all three spawns, so no start draws fall between
                // the two edge points.
                want.push_back({"KingMushroom", {0.0f, 3.4f, 0.0f}});
                want.push_back({"Weed", EdgeCandidate()});
                want.push_back({"Weed", EdgeCandidate()});
            } else {
                for (int i = 0; i < room + 3; ++i) {
                    // One turn of the wave: the kind, then the edge point, then the newcomer's
                    // start draws, which happen in the next frame and so before the following
                    // spawn.
                    const float v = Random::Range(0.0f, 1.0f);
                    const std::string name = v < 0.22f ? "Spitter" : (v < 0.42f ? "Beetle" : "Weed");
                    want.push_back({name, EdgeCandidate()});
                    ReplayStartStep(name);
                }
            }
            ASSERT_EQ(got.size(), want.size()) << "room " << room;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].name, want[i].name) << "room " << room << " seed " << seed << " enemy " << i;
                EXPECT_EQ(got[i].pos, want[i].pos) << "room " << room << " seed " << seed << " enemy " << i;
            }
        }
    }
}

TEST(RoomManager, EdgePointsLieOnTheInnerRectangle) {
    SimArena arena(WithRooms());
    // From the centre the nearest edge point is 4.2 away, more than the 3.5 required, so no
    // candidate is rejected and the four sides stay equally likely.
    arena.PlaceHero({0.0f, 0.0f, 0.0f});
    std::map<int, int> sides;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 p = Access::RandomEdgePos(*arena.rooms);
        EXPECT_EQ(p.z, 0.0f);
        const bool topOrBottom = std::fabs(p.y) == 4.2f && std::fabs(p.x) <= 7.0f;
        const bool leftOrRight = std::fabs(p.x) == 7.2f && std::fabs(p.y) <= 4.0f;
        ASSERT_TRUE(topOrBottom || leftOrRight) << p.x << ", " << p.y;
        // With 2000 points each side should get about 500. Random spread is around 19, so the
        // margin of 90 fails only when the choice of side is really uneven.
        ++sides[p.y == 4.2f ? 0 : p.y == -4.2f ? 1 : p.x < 0 ? 2 : 3];
    }
    for (int s = 0; s < 4; ++s) EXPECT_NEAR(sides[s], 500, 90) << "side " << s;
}

TEST(RoomManager, EdgePointIsTheFirstCandidateFarEnoughFromTheHero) {
    const Vec3 corner{7.5f, 4.5f, 0.0f};
    int rejectedSome = 0;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        Random::InitState(seed);
        Vec3 want{};
        int used = 0;
        // The rule replayed by hand: up to 12 candidates, stopping at the first one at least 3.5
        // away. With the hero at (7.5, 4.5), the point (5, 4.2) is about 2.5 away and rejected,
        // and (3, 4.2) at about 4.5 is taken.
        for (int i = 1; i <= 12; ++i) {
            want = EdgeCandidate();
            used = i;
            if (SqrDistance(want, corner) >= 3.5f * 3.5f) break;
        }
        rejectedSome += used > 1;
        // The value that follows the replay. If the real function leaves the sequence at the same
        // place, it used the same number of draws.
        const float after = Random::Value();

        Random::InitState(seed);
        const Vec3 got = Access::EdgePosAwayFrom(&corner, 3.5f);
        EXPECT_EQ(got, want) << "seed " << seed;
        EXPECT_EQ(Random::Value(), after) << "seed " << seed << ": no draw more or less than the rule needs";
        EXPECT_GE(Distance(got, corner), 3.5f);
    }
    // Makes sure that the rejecting path really ran for a fair number of seeds; without it the
    // comparison could pass on first candidates alone.
    EXPECT_GT(rejectedSome, 20) << "with the hero in a corner, candidates near him are thrown away";
}

TEST(RoomManager, TwelfthCandidateIsTakenWhereverItFalls) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        // Nowhere on the edge is 100 units from the hero: all 12 are drawn and
        // the last one is used.
        Random::InitState(seed);
        Vec3 twelfth{};
        for (int i = 0; i < 12; ++i) twelfth = EdgeCandidate();
        const float after = Random::Value();
        Random::InitState(seed);
        const Vec3 hero{0.0f, 0.0f, 0.0f};
        EXPECT_EQ(Access::EdgePosAwayFrom(&hero, 100.0f), twelfth);
        EXPECT_EQ(Random::Value(), after) << "exactly 12 candidates, never a 13th";
    }
}

TEST(RoomManager, WithoutAHeroTheFirstCandidateIsTaken) {
    SimArena arena(WithRooms());
    arena.hero->Object().Destroy();
    // Destroying takes effect at the end of the frame, so a step is needed before Instance() reads
    // null.
    arena.Step();
    ASSERT_EQ(PlayerController::Instance(), nullptr);
    Random::InitState(5);
    const Vec3 first = EdgeCandidate();
    Random::InitState(5);
    EXPECT_EQ(Access::RandomEdgePos(*arena.rooms), first);
}

TEST(RoomManager, HeroInACornerStillGetsSpawnsAwayFromHim) {
    SimArena arena(WithRooms());
    arena.PlaceHero({-7.5f, -4.5f, 0.0f});
    int near = 0;
    // Only about 15% of the candidates lie within 3.5 of this corner, so a run of rejections long
    // enough to force a near point is practically impossible.
    for (int i = 0; i < 500; ++i) near += Distance(Access::RandomEdgePos(*arena.rooms), arena.HeroPos()) < 3.5f;
    EXPECT_EQ(near, 0) << "11 rejections in a row do not happen in 500 tries";
}

TEST(RoomManager, MinionsAreKeptJustInsideTheArena) {
    struct Case {
        Vec3 asked;
        Vec3 placed;
    };
    // Each axis is limited on its own, x to 7.4 and y to 4.4 either way: (9, -6) becomes (7.4,
    // -4.4). Points inside or exactly on the limit are left as they are.
    const std::vector<Case> cases = {
        {{9.0f, -6.0f, 0.0f}, {7.4f, -4.4f, 0.0f}},
        {{-9.0f, 6.0f, 0.0f}, {-7.4f, 4.4f, 0.0f}},
        {{1.5f, -2.0f, 0.0f}, {1.5f, -2.0f, 0.0f}},
        {{7.4f, 4.4f, 0.0f}, {7.4f, 4.4f, 0.0f}},
        {{2.0f, 1.0f, 0.5f}, {2.0f, 1.0f, 0.5f}},  // z is passed through
    };
    for (const Case& c : cases) {
        SimArena arena(WithRooms());
        Access::CurrentRoom(*arena.rooms) = 5;
        arena.rooms->SpawnMinion(c.asked);
        const auto enemies = Enemies(*arena.scene);
        ASSERT_EQ(enemies.size(), 1u);
        EXPECT_EQ(enemies[0]->Object().Position(), c.placed);
        EXPECT_NE(dynamic_cast<WeedChaser*>(enemies[0]), nullptr);
        EXPECT_FLOAT_EQ(enemies[0]->maxHp, 56.4f) << "a weed of the current room";
        EXPECT_FLOAT_EQ(enemies[0]->contactDamage, 10.56f);
    }
}

TEST(RoomManager, IsBossRoomForRoomsZeroFiveAndTen) {
    SimArena arena(WithRooms());
    EXPECT_EQ(arena.rooms->CurrentRoom(), 0);
    for (int room = 0; room <= 10; ++room) {
        Access::CurrentRoom(*arena.rooms) = room;
        // Room 0 counts as well, being a multiple of 5. The answer is therefore true before any
        // room has started, and a caller cannot take it as proof that a boss is present.
        EXPECT_EQ(arena.rooms->IsBossRoom(), room == 0 || room == 5 || room == 10) << "room " << room;
    }
}

TEST(RoomManager, StartRoomRecordsTheBestRoomAtOnceAndClearsShots) {
    SimArena arena(WithRooms());
    // Enemy spit left over from before must be gone once the room opens, so that the hero does not
    // start it under fire.
    Projectile::Fire(*arena.scene, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, 5.0f, 1.0f, false, nullptr);
    ASSERT_EQ(arena.ActiveShots(false), 1);
    arena.rooms->StartRoom(3);
    EXPECT_EQ(arena.rooms->CurrentRoom(), 3);
    EXPECT_EQ(MetaSave::BestRoom(), 3) << "before any enemy has appeared";
    EXPECT_EQ(arena.ActiveShots(false), 0);
    // The hero dies before the first enemy: the record stands.
    arena.HeroHealth().TakeDamage(1000.0f);
    arena.Step(10);
    EXPECT_EQ(MetaSave::BestRoom(), 3);
    // The room itself does change to 2; only the stored best keeps the higher number.
    arena.rooms->StartRoom(2);
    EXPECT_EQ(MetaSave::BestRoom(), 3) << "a lower room does not lower the best";
}

TEST(RoomManager, ResetRemovesEnemiesAndShotsAndForgetsTheRoom) {
    SimArena arena(WithRooms());
    arena.PlaceHero({0.0f, -20.0f, 0.0f});
    arena.rooms->StartRoom(4);
    // 180 frames are 3 s. The last of room 4's seven enemies comes at 2.1 s, so the whole wave is
    // in and registered. The hero is far away and does not interfere.
    arena.Step(180);
    ASSERT_EQ(EnemyBase::All.size(), 7u);
    Projectile::Fire(*arena.scene, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, 5.0f, 1.0f, false, nullptr);
    const float timer = Access::ClearCheckTimer(*arena.rooms);
    arena.rooms->ResetRooms();
    EXPECT_EQ(arena.rooms->CurrentRoom(), 0);
    EXPECT_FALSE(Access::RoomActive(*arena.rooms));
    // The registry is emptied at once, while the objects go at the end of the frame. Code that
    // runs between the two can still find them in the scene, but not in EnemyBase::All.
    EXPECT_TRUE(EnemyBase::All.empty());
    EXPECT_EQ(arena.ActiveShots(false), 0);
    EXPECT_EQ(Access::ClearCheckTimer(*arena.rooms), timer) << "the clear check's timer keeps its value";
    arena.Step();
    EXPECT_TRUE(Enemies(*arena.scene).empty()) << "destroyed at the end of the frame";
}

TEST(RoomManager, EmptyRoomIsNotClearedBeforeItsWaveIsComplete) {
    SimArena arena(WithRooms());
    arena.rooms->StartRoom(1);
    WaveWatch watch;
    // Every enemy dies the moment it is counted, long before the last arrives.
    watch.Run(arena, 1.6 - 1.5 * Dt, true);  // up to the frame before arming
    EXPECT_EQ(arena.game->RoomsCleared(), 0);
    EXPECT_EQ(watch.arrivals.size(), 4u);
    arena.Step();  // armed at 1.6 s
    EXPECT_TRUE(Access::RoomActive(*arena.rooms));
    EXPECT_EQ(arena.game->RoomsCleared(), 0);
    arena.Step();  // the process's first check comes in the first frame after arming
    EXPECT_EQ(arena.game->RoomsCleared(), 1);
    EXPECT_FALSE(Access::RoomActive(*arena.rooms));
    // Running a check sets the timer back to a full quarter of a second, also when that check
    // clears the room.
    EXPECT_NEAR(Access::ClearCheckTimer(*arena.rooms), 0.25f, 1e-6f);
}

TEST(RoomManager, ClearCheckRunsFourTimesASecondAndOnlyWhilePlaying) {
    SimArena arena(WithRooms());
    arena.PlaceHero({0.0f, -20.0f, 0.0f});
    arena.rooms->StartRoom(1);
    // Armed on frame 96 and checked on frame 97, so after 100 frames the timer is somewhere
    // between two checks.
    arena.Step(100);  // armed, first check done, four weeds alive
    ASSERT_TRUE(Access::RoomActive(*arena.rooms));
    const float t0 = Access::ClearCheckTimer(*arena.rooms);
    EXPECT_GT(t0, 0.0f);
    EXPECT_LE(t0, 0.25f);
    // Kill them all: the room is cleared at the next check, within 0.25 s.
    for (const Ref<EnemyBase>& e : EnemyBase::All) e->TakeDamage(1000.0f, false, false, {});
    int frames = 0;
    while (arena.game->RoomsCleared() == 0 && frames < 60) {
        arena.Step();
        ++frames;
    }
    EXPECT_EQ(arena.game->RoomsCleared(), 1);
    // The kill can fall right after a check, so the wait may be a full quarter second; the extra
    // frame allows for rounding.
    EXPECT_LE(frames * Dt, 0.25f + Dt);

    // Outside Playing the check and its timer stand still.
    SimArena paused(WithRooms());
    paused.PlaceHero({0.0f, -20.0f, 0.0f});
    paused.rooms->StartRoom(1);
    paused.Step(100);
    for (const Ref<EnemyBase>& e : EnemyBase::All) e->TakeDamage(1000.0f, false, false, {});
    paused.HeroHealth().TakeDamage(1000.0f);
    ASSERT_EQ(paused.game->State(), GameState::GameOver);
    const float held = Access::ClearCheckTimer(*paused.rooms);
    // Two seconds hold eight check periods. The room is armed and its enemies are dead, so a check
    // that still ran after the game was over would clear it.
    paused.Step(120);
    EXPECT_EQ(paused.game->RoomsCleared(), 0);
    EXPECT_EQ(Access::ClearCheckTimer(*paused.rooms), held);
}

TEST(RoomManager, WithoutAGameManagerNothingIsCleared) {
    SimArena arena(WithRooms());
    // The rooms must do without a game manager: the wave comes in and arms as usual, and with
    // nobody to report to the room stays armed.
    arena.game->Object().Destroy();
    arena.Step();
    arena.rooms->StartRoom(1);
    WaveWatch watch;
    watch.Run(arena, 3.0, true);
    EXPECT_EQ(watch.arrivals.size(), 4u);
    EXPECT_TRUE(Access::RoomActive(*arena.rooms)) << "armed, but never reported";
}

TEST(RoomManager, WaveKeepsArrivingAfterTheHeroDies) {
    SimArena arena(WithRooms(true));
    arena.game->StartRun();
    // 40 frames are 0.67 s, between the first weed at 0.6 and the second at 0.85, so three of the
    // four are still to come when the hero dies.
    arena.Step(40);  // first weed in
    arena.HeroHealth().TakeDamage(1000.0f);
    ASSERT_EQ(arena.game->State(), GameState::GameOver);
    WaveWatch watch;
    watch.Run(arena, 2.0);
    EXPECT_EQ(watch.arrivals.size(), 3u) << "the rest of room 1 still appears, idle";
    EXPECT_TRUE(Access::RoomActive(*arena.rooms));
    EXPECT_EQ(arena.game->RoomsCleared(), 0);
}

// "Play Again" right after a death in the middle of a wave: the old wave must
// not keep arriving in the new run, and the new room must not be armed (and
// so cleared) before its own wave is in.
TEST(RoomManager, PlayAgainMidWaveStartsACleanRoomOne) {
    SimArena arena(WithRooms(true));
    arena.game->StartRun();
    arena.Step(60);  // 1.0 s: two weeds in, two to come
    ASSERT_EQ(Enemies(*arena.scene).size(), 2u);
    arena.HeroHealth().TakeDamage(1000.0f);
    ASSERT_EQ(arena.game->State(), GameState::GameOver);
    // Leaves the restart at frame 63, three frames before the old wave's third weed was due at 1.1
    // s. A sequence that survived StartRun would show up almost at once.
    arena.Step(3);

    arena.game->StartRun();
    // The expected times count from the restart, as the arena's clock runs on through both games.
    const double restart = arena.Time();
    WaveWatch watch;
    // A strong hero: everything dies the moment it can be hit. Room 1 is then
    // cleared at 1.6 s and room 2's first enemy would come at 2.2 s.
    watch.Run(arena, 2.0, true);
    ASSERT_EQ(watch.arrivals.size(), 4u) << "room 1's four weeds and nothing of the old wave";
    const double expected[] = {0.6, 0.85, 1.1, 1.35};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(watch.arrivals[i].time - restart, expected[i], 0.5 * Dt);
    EXPECT_NEAR(watch.armedAt - restart, 1.6, 0.5 * Dt) << "armed only after its own wave";
    EXPECT_EQ(arena.game->RoomsCleared(), 1);
    EXPECT_EQ(arena.rooms->CurrentRoom(), 2) << "one clear, into room 2";
}

TEST(RoomManager, PlayAgainMidWaveIsNotClearedEarly) {
    SimArena arena(WithRooms(true));
    arena.game->StartRun();
    arena.Step(60);
    arena.HeroHealth().TakeDamage(1000.0f);
    // Restarts without a single frame in between, so the old room's state has no chance to settle
    // and StartRun has to stop the old wave by itself.
    arena.game->StartRun();
    // Kill on arrival and watch for the first clear of the new run.
    const double restart = arena.Time();
    double clearedAt = -1.0;
    // Ends at the first clear or after 3 s. If no clear comes, clearedAt is still -1 and the check
    // below fails as well, so a room that is never cleared does not pass.
    while (arena.Time() - restart < 3.0 && clearedAt < 0.0) {
        arena.Step();
        for (const Ref<EnemyBase>& e : EnemyBase::All)
            if (e && e->IsAlive()) e->TakeDamage(10000.0f, false, false, {});
        if (arena.game->RoomsCleared() > 0) clearedAt = arena.Time() - restart;
    }
    EXPECT_GE(clearedAt, 1.6) << "cleared before room 1's wave had arrived";
}

TEST(RoomManager, BackToMenuMidWaveStopsTheWave) {
    SimArena arena(WithRooms(true));
    arena.game->StartRun();
    arena.Step(60);
    arena.HeroHealth().TakeDamage(1000.0f);
    arena.game->BackToMenu();
    // Two weeds were still to come when the menu opened. Three seconds go well past their times
    // and the arming time, so an old sequence that kept running could not be missed.
    WaveWatch watch;
    watch.Run(arena, 3.0);
    EXPECT_TRUE(watch.arrivals.empty()) << "nothing arrives behind the title screen";
    EXPECT_FALSE(Access::RoomActive(*arena.rooms));
    EXPECT_EQ(arena.rooms->CurrentRoom(), 0);
}

TEST(RoomManager, NewRoomStopsTheSequenceOfTheRoomBefore) {
    SimArena arena(WithRooms());
    arena.PlaceHero({0.0f, -20.0f, 0.0f});
    arena.rooms->StartRoom(8);
    arena.Step(60);  // 0.6 s + some: two of room 8's eleven in
    // Room 8's two weeds or other early enemies stay in the scene, since StartRoom does not remove
    // them. The watch marks them as already seen, so they are not counted for room 9.
    const std::size_t before = Enemies(*arena.scene).size();
    arena.rooms->StartRoom(9);
    WaveWatch watch;
    watch.Run(arena, 4.0);
    // Had room 8's sequence gone on, its other nine would be added to the eleven expected. After 4
    // s room 9's own sequence has ended too, at 3.35 s, so no routine may remain.
    EXPECT_EQ(watch.arrivals.size(), 11u) << "room 9's wave only, after " << before << " of room 8";
    EXPECT_EQ(arena.scene->RoutineCount(), 0u) << "no sequence left running";
}

}  // namespace
