#pragma once
// The game's effects recipes: what the effects layer shows for each thing the
// player should feel. Owned by the game session beside the scene, never in
// it, so scene dumps and traces are the same with effects as without.
//
//   kill      a puff of petals in the enemy's colours (0.4 s), its coins
//             flying to the coin counter, which pops as each arrives
//   hit       sparks leaving the point where a seed struck, outwards, so the
//             enemy's own hit tint (and the icy tint of a slowing hit) shows
//   hurt      a red glow along the screen's edges (0.3 s) and a small shake
//             of the world's picture; below 30 % health a slow heartbeat
//   boss      a banner with its name and a heavier shake as it lands; a
//             burst with a bright bloom when it falls
//   cleared   a ring of petals round the hero as the draft comes up
//   death     the hero bursts into petals as the end panel shows
//
// Kills, hits and the boss's arrival come from GameFeedback; hurts, deaths
// and cleared rooms are read from the game's state after each step.
// "Motion: Reduced" keeps only a few particles (no shake, no flash, no
// banner); "Outlines: On" draws the dark outlines (OutlineStyle).

#include <vector>

#include "Scripts/GameFeedback.h"
#include "platform/core/Ref.h"
#include "platform/render/EffectsLayer.h"
#include "platform/render/OutlineCache.h"
#include "platform/render/WorldPass.h"

class GameManager;
class HUD;
class PlayerController;

class GameEffects {
public:
    static constexpr float HurtGlowSeconds = 0.3f;
    static constexpr float HurtShake = 0.006f;   // of the screen's height
    static constexpr float BossShake = 0.018f;
    static constexpr float HeartbeatBelow = 0.3f;
    static constexpr float OutlineThickness = 0.05f;  // world units
    static constexpr int MaxCoinsFlown = 6;

    GameEffects(Ref<GameManager> manager, Ref<PlayerController> hero, Ref<HUD> hud);
    ~GameEffects();
    GameEffects(const GameEffects&) = delete;
    GameEffects& operator=(const GameEffects&) = delete;

    // After each step of the world, with its time: reads what happened.
    void Step(float dt);

    // The recipes, also for benchmarks and tests that play events directly.
    void Play(const GameFeedback::Event& e);
    void Hurt();
    void Died(Vec2 at);
    void RoomCleared(Vec2 at);

    // What the frame is built with: the layer, and the world pass's options
    // (the shake and, with Outlines On, the outlines) for a target this tall.
    const EffectsLayer& Layer() const { return layer; }
    EffectsLayer& Layer() { return layer; }
    const WorldPass::Options& WorldOptions(int height);
    // Where the coins fly: the coin counter's place on the screen, read from
    // the HUD as last laid out.
    void AimCoins();

    // The outline drawn with Outlines On: InkDark round the hero and his
    // sprout, the enemies, seeds and spit (their sorting orders).
    static WorldPass::Outline OutlineStyle(OutlineCache* cache);

private:
    Ref<GameManager> manager;
    Ref<PlayerController> hero;
    Ref<HUD> hud;
    EffectsLayer layer;
    OutlineCache outlines;
    WorldPass::Options options;
    float lastHp = -1.0f;
    int lastState = -1;
    Vec2 lastHeroAt{};
    std::vector<GameFeedback::Event> events;
};
