/*
 * Turns game events and changes of state into particles, shakes, glows and flying coins on one
 * effects layer. Enemies report hits, deaths and arrivals through GameFeedback, which Step drains
 * and hands to Play. The hero's hurts, death and cleared rooms are not events here: Step finds
 * them by comparing game state and hit points with the values it kept from the previous step. The
 * constant bursts at the top are the recipes that both paths spray, and WorldOptions passes the
 * layer's shake and the outline choice to the world's drawing.
 */
#include "Scripts/GameEffects.h"

#include <algorithm>

#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;
using Burst = EffectsLayer::Burst;
using Shape = EffectsLayer::Shape;

constexpr Rgba HurtRed{0.85f, 0.04f, 0.04f, 1.0f};
constexpr Rgba HeartRed{0.6f, 0.0f, 0.05f, 1.0f};
constexpr Rgba SproutLeaf{0.35f, 0.78f, 0.35f, 1.0f};

// The base recipe: PuffFor and Petals start from it and overwrite some fields, so a change here
// also reaches the boss, death and room-clear bursts wherever they don't set their own value.
constexpr Burst Puff(Rgba a, Rgba b, Rgba c) {
    Burst p;
    p.shape = Shape::Petal;
    p.count = 14;
    p.reducedCount = 4;
    p.colors[0] = a;
    p.colors[1] = b;
    p.colors[2] = c;
    p.colorCount = 3;
    p.speedMin = 2.0f;
    p.speedMax = 4.5f;
    // Kill puffs are over within 0.4 s.
    p.lifeMin = 0.25f;
    p.lifeMax = 0.4f;
    p.sizeStart = 0.32f;
    p.sizeEnd = 0.1f;
    p.drag = 5.0f;
    p.startRadius = 0.2f;
    return p;
}

constexpr Burst PuffFor(GameFeedback::Enemy enemy) {
    switch (enemy) {
        case GameFeedback::Enemy::Spitter: return Puff(SF::PetalPink, SF::SunYellow, SF::PetalPink);
        case GameFeedback::Enemy::Beetle: return Puff({0.75f, 0.25f, 0.22f, 1.0f}, SF::SeedBrown, {0.7f, 0.28f, 0.24f, 1.0f});
        // Bigger, faster and longer than the other puffs, up to 0.8 s; the drag, end size and
        // colour count stay as Puff set them.
        case GameFeedback::Enemy::Boss: {
            Burst b = Puff(SF::ShroomRed, SF::Cream, SF::SunYellow);
            b.count = 40;
            b.reducedCount = 10;
            b.speedMin = 3.0f;
            b.speedMax = 8.0f;
            b.lifeMin = 0.45f;
            b.lifeMax = 0.8f;
            b.sizeStart = 0.4f;
            b.startRadius = 0.6f;
            return b;
        }
        case GameFeedback::Enemy::Weed: break;
    }
    return Puff(SF::WeedPurple, {0.52f, 0.36f, 0.75f, 1.0f}, SF::LeafGreen);
}

// A single still shape that grows from one size to the other. Equal minimum and maximum leave no
// spread in speed or life, and a reduced count of 1 keeps the ring under reduced motion.
constexpr Burst Ring(Rgba color, float from, float to, float life) {
    Burst r;
    r.shape = Shape::Ring;
    r.count = 1;
    r.reducedCount = 1;
    r.colors[0] = color;
    r.speedMin = r.speedMax = 0.0f;
    r.lifeMin = r.lifeMax = life;
    r.sizeStart = from;
    r.sizeEnd = to;
    r.spin = false;
    return r;
}

constexpr Burst Sparks(bool burn, bool slow) {
    Burst s;
    s.shape = Shape::Spark;
    s.count = 5;
    s.reducedCount = 2;
    s.colors[0] = SF::Cream;
    // Burn wins over slow when a hit does both, as with the damage number's colour in
    // EnemyBase::TakeDamage, and the tints are the same values as there. Change them together.
    s.colors[1] = burn ? Rgba{1.0f, 0.6f, 0.25f, 1.0f} : (slow ? Rgba{0.55f, 0.85f, 1.0f, 1.0f} : SF::SunYellow);
    s.colors[2] = s.colors[1];
    s.colorCount = 3;
    s.speedMin = 3.0f;
    s.speedMax = 6.0f;
    s.spread = 1.8f;
    s.lifeMin = 0.1f;
    s.lifeMax = 0.18f;
    s.sizeStart = 0.13f;
    s.sizeEnd = 0.04f;
    s.drag = 6.0f;
    s.spin = false;
    return s;
}

constexpr Burst Petals(Rgba a, Rgba b, Rgba c, int count, float life) {
    Burst p = Puff(a, b, c);
    p.count = count;
    // Whole-number division: 18 gives 4, while 28 and 30 both give 7. A count below 4 would give
    // none.
    p.reducedCount = count / 4;
    p.speedMin = 1.5f;
    p.speedMax = 5.0f;
    p.lifeMin = life * 0.6f;
    p.lifeMax = life;
    p.sizeStart = 0.28f;
    p.sizeEnd = 0.1f;
    p.drag = 3.0f;
    p.gravity = 2.5f;
    return p;
}

// Every recipe is worked out by the compiler: data, not code, on the page.
constexpr Burst KillPuffs[4] = {PuffFor(GameFeedback::Enemy::Weed), PuffFor(GameFeedback::Enemy::Spitter),
                                PuffFor(GameFeedback::Enemy::Beetle), PuffFor(GameFeedback::Enemy::Boss)};
// A ring from just inside the enemy's rim to three times it.
constexpr Burst KillRing = Ring(SF::Cream.WithAlpha(0.8f), 0.36f, 1.35f, 0.25f);
// The same proportions as KillRing, 0.8 and 3 times a radius, here for 0.95: 0.76 and 2.85.
// KillRing uses the common HitRadius of 0.45.
constexpr Burst BossRing = Ring(SF::Cream.WithAlpha(0.8f), 0.76f, 2.85f, 0.5f);
// The order is plain, burn, slow; Play picks by that index.
constexpr Burst HitSparks[3] = {Sparks(false, false), Sparks(true, false), Sparks(false, true)};
constexpr Burst LandingRing = Ring(SF::Cream.WithAlpha(0.7f), 0.6f, 3.6f, 0.45f);
constexpr Burst LandingDust = [] {
    Burst dust = Petals(SF::Cream, SF::SeedBrown, SF::Cream, 18, 0.5f);
    dust.shape = Shape::Dot;
    dust.gravity = 0.0f;
    dust.spread = Pi;
    return dust;
}();
// The end panel and the draft come up at once: these stay in the world, under
// the panels (which the interface keeps clear), and show round their edges.
constexpr Burst DeathPetals = [] {
    Burst petals = Petals(SF::LeafGreen, SproutLeaf, SF::PetalPink, 28, 0.9f);
    petals.speedMin = 4.0f;
    petals.speedMax = 9.0f;
    return petals;
}();
constexpr Burst DeathRing = Ring(SproutLeaf.WithAlpha(0.8f), 0.4f, 2.2f, 0.4f);
constexpr Burst Flourish = [] {
    Burst flourish = Petals(SF::SunYellow, SF::PetalPink, SF::Cream, 30, 0.7f);
    flourish.gravity = 0.0f;
    flourish.startRadius = 0.6f;
    flourish.speedMin = 3.0f;
    flourish.speedMax = 9.0f;
    return flourish;
}();
constexpr Burst FlourishRing = Ring(SF::SunYellow.WithAlpha(0.9f), 0.8f, 5.0f, 0.55f);

}  // namespace

GameEffects::GameEffects(Ref<GameManager> gm, Ref<PlayerController> player, Ref<HUD> overlay)
    : manager(gm), hero(player), hud(overlay) {
    // Until this is on, EnemyBase::TellFeedback returns before building an event. The destructor
    // turns it off again.
    GameFeedback::Listen(true);
    // options holds a pointer to this object's outlines, so that member must stay at the same
    // address while options is in use.
    options.outline = OutlineStyle(&outlines);
}

GameEffects::~GameEffects() { GameFeedback::Listen(false); }

WorldPass::Outline GameEffects::OutlineStyle(OutlineCache* cache) {
    WorldPass::Outline o;
    o.cache = cache;
    o.color = SF::InkDark;
    o.thickness = OutlineThickness;
    // One bit per sorting order: enemies, at order 2, set bit 2 (value 4). Damage numbers, at
    // order 10, are left out. An order added here must stay below 32 to fit the shift.
    o.ordersMask = (1u << EnemyBase::SortingOrder) | (1u << PlayerController::SortingOrder) |
                   (1u << Projectile::SortingOrder);
    return o;
}

// Returns the member itself, refreshed on each call, so a reference kept from an earlier call sees
// the newer values.
const WorldPass::Options& GameEffects::WorldOptions(int height) {
    options.offsetPx = layer.ShakeOffset(height);
    const GameManager* gm = manager.Get();
    layer.SetOverUiHidden(gm != nullptr && gm->Paused());
    // Just the mask is taken from the fresh style, so the null cache never replaces the one set in
    // the constructor. A mask of 0 selects no order.
    options.outline.ordersMask = GameSettings::OutlinesOn() ? OutlineStyle(nullptr).ordersMask : 0u;
    return options;
}

void GameEffects::AimCoins() {
    const HUD* overlay = hud.Get();
    const Text* coins = overlay ? overlay->CoinsText() : nullptr;
    const Widget* w = coins ? coins->Object().GetBehaviour<Widget>() : nullptr;
    // Without a HUD, label or widget the previous target stays.
    if (!w) return;
    const ScreenRect r = w->Rect();
    // The label is right-aligned: its figures sit at the box's right end.
    const float h = r.Height();
    // With a box 40 high ending at x = 500, the target is x = 476 and the second value 18.
    layer.SetCoinTarget({r.x1 - h * 0.6f, r.Center().y}, h * 0.45f);
}

void GameEffects::Play(const GameFeedback::Event& e) {
    using Kind = GameFeedback::Kind;
    switch (e.kind) {
        case Kind::EnemyHit: {
            // From the rim where the seed met the enemy, outwards, clear of the enemy's own tint.
            const Vec2 out = (e.at - e.center).Normalized();
            // A hit reported exactly at the centre has no direction, so its sparks go up.
            // Otherwise they start on the rim, not at the hit point: centre (2, 1), hit (2.3, 1)
            // and radius 0.45 start them at (2.45, 1).
            const Vec2 dir = out.SqrMagnitude() > 0.0f ? out : Vec2{0.0f, 1.0f};
            layer.Spray(HitSparks[e.burn ? 1 : (e.slow ? 2 : 0)], e.center + dir * e.radius, dir);
            break;
        }
        case Kind::EnemyKilled: {
            const bool boss = e.enemy == GameFeedback::Enemy::Boss;
            // The enemy's enum value is the index, so KillPuffs must follow the enum's order. The
            // mask keeps the index within 0 to 3; a fifth kind would wrap round to entry 0.
            layer.Spray(KillPuffs[static_cast<int>(e.enemy) & 3], e.center);
            layer.Spray(boss ? BossRing : KillRing, e.center);
            // Limits just the coins drawn in flight, and a negative value sends none;
            // EnemyBase::Die reports the kill to the GameManager separately.
            layer.SendCoins(e.center, std::clamp(e.coins, 0, MaxCoinsFlown));
            if (boss) {
                layer.Bloom(e.center, 1.6f, SF::Cream.WithAlpha(0.85f), 0.35f);
                layer.Shake(BossShake, 0.5f);
            }
            break;
        }
        case Kind::BossEntered: {
            layer.ShowBanner("King Mushroom", SF::Cream, Rgba{0.16f, 0.18f, 0.16f, 0.78f}, 2.2f);
            layer.Shake(BossShake, 0.45f);
            // Dust where it lands.
            const Vec2 feet = e.center + Vec2{0.0f, -0.9f};
            layer.Spray(LandingRing, feet);
            layer.Spray(LandingDust, feet, {0.0f, 1.0f});
            break;
        }
    }
}

void GameEffects::Hurt() {
    layer.EdgeGlow(HurtRed, HurtGlowSeconds);
    layer.Shake(HurtShake, 0.2f);
}

void GameEffects::Died(Vec2 at) {
    layer.Spray(DeathPetals, at);
    layer.Spray(DeathRing, at);
}

void GameEffects::RoomCleared(Vec2 at) {
    layer.Spray(Flourish, at);
    layer.Spray(FlourishRing, at);
}

void GameEffects::Step(float dt) {
    // Both this and the coin target are set before the events play, so bursts and coins started in
    // this step already use the current values.
    layer.SetReduced(GameSettings::ReducedMotion());
    AimCoins();
    GameFeedback::Drain(events);
    for (const GameFeedback::Event& e : events) Play(e);

    const GameManager* gm = manager.Get();
    const PlayerController* player = hero.Get();
    const PlayerHealth* health = player ? player->Health() : nullptr;
    const int state = gm ? static_cast<int>(gm->State()) : -1;
    // Kept when the hero is gone, so the death and room-clear bursts still have a place to start.
    if (player) lastHeroAt = player->Object().Position().XY();

    if (state != lastState) {
        const auto was = static_cast<GameState>(lastState);
        const auto now = static_cast<GameState>(state);
        // Coming back from Draft is the same run, so its effects play on. The events were played
        // above, so those arriving in the step that starts a run are wiped with the rest.
        if (now == GameState::Playing && (was == GameState::Menu || was == GameState::GameOver || was == GameState::Win))
            layer.Clear();  // a new run starts clean
        if (was == GameState::Playing && (now == GameState::Draft || now == GameState::Win)) RoomCleared(lastHeroAt);
        if (now == GameState::GameOver) Died(lastHeroAt);
        lastState = state;
    }
    // Compares totals once per step: from 80, two blows of 8 leave 64 and give one glow. A fatal
    // drop gives none, since the hero is no longer alive; the change to GameOver plays Died
    // instead.
    if (health) {
        // Lower than last step and not a new run's reset: a hurt (several in one step feel as one).
        if (lastHp >= 0.0f && health->currentHp < lastHp && health->IsAlive()) Hurt();
        lastHp = health->currentHp;
        // Worked out afresh each step, so leaving Playing, healing or dying stops the heartbeat
        // without a separate call.
        const bool low = health->IsAlive() && health->Fraction() < HeartbeatBelow && state == static_cast<int>(GameState::Playing);
        layer.SetHeartbeat(low, HeartRed);
    }
    // Last, so what was started above is advanced in this same step.
    layer.Step(dt);
}
