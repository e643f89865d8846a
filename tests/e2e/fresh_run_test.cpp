// A new run starts at full health. "Play Again" is pressed in the UI's frame
// step, before the enemies' frame steps of that frame: the reset takes them out
// of the registry and destroys them, but they stay in the scene until the end
// of the frame. One that has been cleared, or whose object is being destroyed,
// must do nothing more in that frame: no move, no contact, no spit, no charge,
// no summon. Every kind is tried in contact with the hero's start point.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/WeedChaser.h"
#include "platform/core/Behaviour.h"
#include "support/SimArena.h"

struct EnemyTestAccess {
    static float& SpitTimer(SpitterFlower& s) { return s.spitTimer; }
    static ThornBeetle::BeetleState& State(ThornBeetle& b) { return b.state; }
    static float& StateTimer(ThornBeetle& b) { return b.stateTimer; }
    static Vec3& ChargeDir(ThornBeetle& b) { return b.chargeDir; }
    static float& SpitTimer(KingMushroom& k) { return k.spitTimer; }
    static float& SummonTimer(KingMushroom& k) { return k.summonTimer; }
    static float& ChargeTimer(KingMushroom& k) { return k.chargeTimer; }
    static std::int32_t& ChargeState(KingMushroom& k) { return k.chargeState; }
    static float& ChargeStateTimer(KingMushroom& k) { return k.chargeStateTimer; }
    static Vec3& ChargeDir(KingMushroom& k) { return k.chargeDir; }
};

namespace {

using Access = EnemyTestAccess;

// Stands for the UI root: composed before any enemy, so its frame step comes
// first, and runs `act` (a button's click) in the frame it is armed.
class FirstInFrame : public Behaviour {
public:
    std::function<void()> act;

protected:
    void Update() override {
        if (act) std::exchange(act, nullptr)();
    }
};

// Where one enemy stands at the end of every frame, before the frame's
// destructions.
class PositionProbe : public Behaviour {
public:
    Ref<EnemyBase> watched;
    Vec3 lastSeen{};

protected:
    void LateUpdate() override {
        if (EnemyBase* e = watched.Get()) lastSeen = e->Object().Position();
    }
};

const Vec3 Spawn{GameManager::SpawnX, GameManager::SpawnY, 0.0f};

struct Kind {
    const char* name;
    // Adds the enemy (close enough to touch the start point) and returns it.
    std::function<EnemyBase*(SimArena&)> spawn;
    // After its start step: make it about to act at once.
    std::function<void(EnemyBase&)> arm;
};

std::vector<Kind> Kinds() {
    return {
        {"weed", [](SimArena& a) { return a.Spawn<WeedChaser>(Spawn + Vec3{0.2f, 0.0f, 0.0f}); },
         [](EnemyBase&) {}},
        {"spitter about to spit",
         [](SimArena& a) { return a.Spawn<SpitterFlower>(Spawn + Vec3{0.3f, 0.0f, 0.0f}); },
         [](EnemyBase& e) { Access::SpitTimer(static_cast<SpitterFlower&>(e)) = 0.0f; }},
        {"charging beetle",
         [](SimArena& a) { return a.Spawn<ThornBeetle>(Spawn + Vec3{0.5f, 0.3f, 0.0f}); },
         [](EnemyBase& e) {
             auto& b = static_cast<ThornBeetle&>(e);
             Access::State(b) = ThornBeetle::BeetleState::Charge;
             Access::StateTimer(b) = 0.5f;
             Access::ChargeDir(b) = Vec3{-0.857f, -0.514f, 0.0f};
             b.contactDamage = b.chargeDamage;
         }},
        {"beetle ending its tell",
         [](SimArena& a) { return a.Spawn<ThornBeetle>(Spawn + Vec3{0.4f, 0.0f, 0.0f}); },
         [](EnemyBase& e) {
             auto& b = static_cast<ThornBeetle&>(e);
             Access::State(b) = ThornBeetle::BeetleState::Telegraph;
             Access::StateTimer(b) = 0.0f;
         }},
        {"boss about to spit and summon",
         [](SimArena& a) { return a.Spawn<KingMushroom>(Spawn + Vec3{0.6f, 0.0f, 0.0f}); },
         [](EnemyBase& e) {
             auto& k = static_cast<KingMushroom&>(e);
             k.currentHp = k.maxHp * 0.5f;  // phase 2: it summons
             Access::ChargeTimer(k) = 100.0f;
             Access::SpitTimer(k) = 0.0f;
             Access::SummonTimer(k) = 0.0f;
         }},
        {"charging boss",
         [](SimArena& a) { return a.Spawn<KingMushroom>(Spawn + Vec3{0.9f, 0.0f, 0.0f}); },
         [](EnemyBase& e) {
             auto& k = static_cast<KingMushroom&>(e);
             Access::ChargeState(k) = KingMushroom::Charging;
             Access::ChargeStateTimer(k) = 0.5f;
             Access::ChargeDir(k) = Vec3{-1.0f, 0.0f, 0.0f};
         }},
    };
}

// The game with its rooms, the UI's stand-in first, a run under way and the
// hero on the start point. Lost: the hero fell with `kind` standing on the
// start point (registered while the run was over, so it has not acted).
// Otherwise the enemy came in far off and was then put on the start point.
struct RunAtSpawn {
    RunAtSpawn(const Kind& kind, bool lost) : arena(Options()) {
        first = arena.scene->CreateObject("UIRoot")->AddBehaviour<FirstInFrame>();
        probe = arena.scene->CreateObject("Probe")->AddBehaviour<PositionProbe>();
        arena.Step();  // start steps: the game manager hears the hero's death
        arena.game->StartRun();
        arena.PlaceHero(Spawn);
        if (lost) arena.HeroHealth().TakeDamage(1000.0f);
        enemy = kind.spawn(arena);
        const Vec3 onSpawn = enemy->Object().Position();
        if (!lost) enemy->Object().SetPosition({6.0f, 3.5f, 0.0f});
        arena.Step();  // its start step: registered
        enemy->Object().SetPosition(onSpawn);
        kind.arm(*enemy);
        probe->watched = enemy;
    }
    static SimArena::Options Options() {
        SimArena::Options o;
        o.roomManager = true;
        o.wireRooms = true;
        return o;
    }

    SimArena arena;
    FirstInFrame* first = nullptr;
    PositionProbe* probe = nullptr;
    EnemyBase* enemy = nullptr;
};

}  // namespace

TEST(FreshRun, PlayAgainWithAnEnemyOnTheStartPointStartsAtFullHealth) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        RunAtSpawn run(kind, /*lost=*/true);
        PlayerHealth& health = run.arena.HeroHealth();
        ASSERT_EQ(run.arena.game->State(), GameState::GameOver);
        ASSERT_TRUE(run.enemy->IsRegistered());
        const Vec3 stoodAt = run.enemy->Object().Position();

        // "Play Again", pressed in the UI's frame step.
        run.first->act = [&] { run.arena.game->StartRun(); };
        run.arena.Step();
        ASSERT_EQ(run.arena.game->State(), GameState::Playing);
        EXPECT_EQ(health.currentHp, 100.0f) << "hit by an enemy of the run that was over";
        EXPECT_EQ(run.arena.ActiveShots(false), 0) << "spit from a cleared enemy";
        EXPECT_EQ(run.probe->lastSeen, stoodAt) << "a cleared enemy moved";
        EXPECT_FALSE(run.probe->watched.IsPresent()) << "gone at the end of the frame";

        // The room starts empty: nothing was summoned in the reset frame.
        run.arena.Step();
        EXPECT_TRUE(EnemyBase::All.empty()) << EnemyBase::All.size() << " enemies";
        EXPECT_EQ(health.currentHp, 100.0f);
    }
}

// The same for an enemy whose object (or just the enemy behaviour) is being
// destroyed by anything else earlier in the frame, in the middle of a run,
// while it is still registered.
TEST(FreshRun, AnEnemyBeingDestroyedDoesNothingMore) {
    for (const bool wholeObject : {true, false}) {
        for (const Kind& kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + (wholeObject ? ", its object destroyed" : ", the enemy removed"));
            RunAtSpawn run(kind, /*lost=*/false);
            PlayerHealth& health = run.arena.HeroHealth();
            ASSERT_EQ(health.currentHp, 100.0f);
            const Vec3 stoodAt = run.enemy->Object().Position();
            run.first->act = [&] {
                if (wholeObject)
                    run.enemy->Object().Destroy();
                else
                    run.enemy->Destroy();
            };
            run.arena.Step();
            ASSERT_EQ(run.arena.game->State(), GameState::Playing);
            EXPECT_EQ(health.currentHp, 100.0f);
            EXPECT_EQ(run.arena.ActiveShots(false), 0);
            EXPECT_EQ(run.probe->lastSeen, stoodAt);
            run.arena.Step();
            EXPECT_TRUE(EnemyBase::All.empty()) << EnemyBase::All.size() << " enemies";
        }
    }
}

// The guard stops only the gone: the same enemies, left alone where they
// stand, hit the hero in that very frame.
TEST(FreshRun, LeftAloneTheSameEnemiesHitTheHeroAtOnce) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        RunAtSpawn run(kind, /*lost=*/false);
        PlayerHealth& health = run.arena.HeroHealth();
        ASSERT_EQ(health.currentHp, 100.0f);
        run.arena.Step();
        EXPECT_LT(health.currentHp, 100.0f) << "it did not touch the start point";
    }
}
