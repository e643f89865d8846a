// One simulated frame of combat, headless: a room-9-sized wave, a hero with a
// heavy build (multishot 3, ricochet 2, pierce 2, fire and ice seeds, 4 petals,
// the second sprout) and shots kept topped up to a target number in flight,
// half the hero's seeds and half enemy spit. Budget: 20 µs a frame for 11
// enemies and ~100 shots. The larger cases show how the cost grows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "tests/support/SceneStepper.h"

namespace {

// Walks round a circle of its own, so the wave keeps moving through the shots.
class Circler : public EnemyBase {
public:
    Vec3 center{};
    float radius = 2.0f;
    float phase = 0.0f;

protected:
    void Behave() override {
        phase += DeltaTime() * 0.8f;
        MoveToward(center + Vec3{std::cos(phase), std::sin(phase), 0.0f} * radius, moveSpeed);
    }
};

struct CombatWorld {
    Scene scene;
    SceneStepper host{scene, 1.0f / 60.0f};
    PlayerController* hero = nullptr;
    std::size_t targetShots = 0;

    CombatWorld(int enemies, std::size_t shots) : targetShots(shots) {
        EnemyBase::ResetForTests();
        Projectile::ResetForTests();
        DamageNumber::ResetForTests();
        SoundManager::ResetForTests();
        PlayerController::ResetForTests();
        AudioOutput::SetCurrent(nullptr);  // the recording output: cues cost what they cost in tests
        Random::InitState(9);

        auto* game = scene.CreateObject("Game")->AddBehaviour<GameManager>();
        scene.CreateObject("Sound")->AddBehaviour<SoundManager>();
        SceneObject* heroObj = scene.CreateObject("Hero");
        hero = heroObj->AddBehaviour<PlayerController>();
        game->player = hero;
        host.Step();
        game->StartRun();
        PlayerStats* s = hero->Stats();
        s->projectileCount = 3;
        s->ricochetCount = 2;
        s->pierceCount = 2;
        s->fireSeeds = true;
        s->iceSeeds = true;
        s->orbitingPetals = 4;
        s->secondSprout = true;
        // Nobody dies: the wave and the hero stay the same size all along.
        hero->Health()->maxHp = hero->Health()->currentHp = 1e30f;
        for (int i = 0; i < enemies; ++i) {
            SceneObject* o = scene.CreateObject("Enemy");
            const float a = static_cast<float>(i) * 2.399f;
            const float r = 2.0f + 4.5f * static_cast<float>(i % 7) / 6.0f;
            o->SetPosition({std::cos(a) * r * 1.5f, std::sin(a) * r * 0.8f, 0.0f});
            auto* e = o->AddBehaviour<Circler>();
            e->maxHp = 1e30f;
            e->center = o->Position();
            e->radius = 0.5f + static_cast<float>(i % 3) * 0.4f;
        }
        for (int i = 0; i < 120; ++i) Frame();  // fill the pools, reach a steady state
    }

    void TopUp() {
        std::size_t flying = 0;
        for (const auto& p : Projectile::Pool()) flying += p && p->Object().ActiveSelf();
        const PlayerStats* stats = hero->Stats();
        for (std::size_t k = flying; k < targetShots; ++k) {
            const float a = Random::Range(0.0f, 6.2831853f);
            const Vec3 from{Random::Range(-7.0f, 7.0f), Random::Range(-4.0f, 4.0f), 0.0f};
            const bool mine = (k & 1u) == 0;
            Projectile::Fire(scene, from, {std::cos(a), std::sin(a)}, mine ? 12.0f : 6.0f, 10.0f, mine,
                             mine ? stats : nullptr);
        }
    }

    void Frame() {
        TopUp();
        host.Step();
    }
};

void BM_CombatFrame(benchmark::State& state) {
    CombatWorld world(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) world.Frame();
    state.counters["enemies"] = static_cast<double>(EnemyBase::All.size());
    std::size_t flying = 0;
    for (const auto& p : Projectile::Pool()) flying += p && p->Object().ActiveSelf();
    state.counters["shots"] = static_cast<double>(flying);
    state.counters["objects"] = static_cast<double>(world.scene.ObjectCount());
}

}  // namespace

BENCHMARK(BM_CombatFrame)
    ->Args({11, 100})
    ->Args({50, 500})
    ->Args({100, 1000})
    ->Args({200, 2000})
    ->Unit(benchmark::kMicrosecond);
