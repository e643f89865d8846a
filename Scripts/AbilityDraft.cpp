#include "Scripts/AbilityDraft.h"

#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SpriteFactory.h"

namespace {

// Every multiplier is a float applied to the current value, so repeated picks
// compound: two Big Seeds give 1.45 * 1.45 the seed size.
constexpr float SpeedBloomFactor = 1.12f;
constexpr float BigSeedScaleFactor = 1.45f;
constexpr float BigSeedDamageFactor = 1.2f;
constexpr float RapidBloomFactor = 0.78f;  // "22% faster": the interval shrinks to 0.78
constexpr float SunPowerFactor = 1.18f;
constexpr float HeartyMaxHpGain = 15.0f;
constexpr float HeartyHeal = 30.0f;

constexpr Rgba FireColor{1.0f, 0.55f, 0.25f, 1.0f};
constexpr Rgba IceColor{0.55f, 0.85f, 1.0f, 1.0f};
constexpr Rgba HeartyColor{0.95f, 0.45f, 0.45f, 1.0f};
constexpr Rgba PowerColor{1.0f, 0.75f, 0.3f, 1.0f};

// Runs `change` on the hero's stat block when he has one.
template <class F>
void OnStats(PlayerController& hero, F change) {
    if (PlayerStats* stats = hero.Stats()) change(*stats);
}

// A one-off switch is offered while it is still off; a hero without a stat
// block has nothing to switch on.
template <class F>
bool StatsAllow(const PlayerController& hero, F test) {
    const PlayerStats* stats = hero.Stats();
    return stats != nullptr && test(*stats);
}

void ApplyMultishot(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.projectileCount += 1; });
}
void ApplyRicochet(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.ricochetCount += 1; });
}
void ApplyFire(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.fireSeeds = true; });
}
bool FireAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.fireSeeds; });
}
void ApplyIce(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.iceSeeds = true; });
}
bool IceAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.iceSeeds; });
}
void ApplyPetals(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.orbitingPetals += 1; });
}
void ApplySpeed(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.moveSpeed = s.moveSpeed * SpeedBloomFactor; });
}
void ApplyBig(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) {
        s.seedScale = s.seedScale * BigSeedScaleFactor;
        s.damageMult = s.damageMult * BigSeedDamageFactor;
    });
}
void ApplyPierce(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.pierceCount += 1; });
}
void ApplyRapid(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.fireInterval = s.fireInterval * RapidBloomFactor; });
}
void ApplyHelper(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.secondSprout = true; });
}
bool HelperAvailable(const PlayerController& hero) {
    return StatsAllow(hero, [](const PlayerStats& s) { return !s.secondSprout; });
}
void ApplyHearty(PlayerController& hero) {
    // The maximum rises first, so the heal can use the new points: 100 of 100
    // becomes 115 of 115.
    if (PlayerHealth* health = hero.Health()) {
        health->maxHp = health->maxHp + HeartyMaxHpGain;
        health->Heal(HeartyHeal);
    }
}
void ApplyPower(PlayerController& hero) {
    OnStats(hero, [](PlayerStats& s) { s.damageMult = s.damageMult * SunPowerFactor; });
}

}  // namespace

std::vector<AbilityDef> AbilityDraft::BuildPool() {
    using SF = SpriteFactory;
    std::vector<AbilityDef> pool;
    pool.reserve(PoolSize);
    pool.emplace_back("multishot", "Multishot", "+1 seed with every shot. More seeds, more garden justice.",
                      SF::SunYellow, &ApplyMultishot, nullptr);
    pool.emplace_back("ricochet", "Ricochet", "Seeds bounce to +1 nearby enemy after a hit.", SF::PetalPink,
                      &ApplyRicochet, nullptr);
    pool.emplace_back("fire", "Fire Seeds", "Seeds ignite enemies, burning them over time.", FireColor, &ApplyFire,
                      &FireAvailable);
    pool.emplace_back("ice", "Ice Seeds", "Seeds chill enemies, slowing their march by half.", IceColor, &ApplyIce,
                      &IceAvailable);
    pool.emplace_back("petals", "Orbiting Petals", "+1 petal orbits Tobble, bonking anything that gets close.",
                      SF::PetalPink, &ApplyPetals, nullptr);
    pool.emplace_back("speed", "Speed Bloom", "+12% move speed. Zoom zoom.", SF::GrassGreen, &ApplySpeed, nullptr);
    pool.emplace_back("big", "Big Seeds", "Seeds grow 45% bigger and hit 20% harder.", SF::SeedBrown, &ApplyBig,
                      nullptr);
    pool.emplace_back("pierce", "Piercing Seeds", "Seeds punch through +1 enemy instead of stopping.", SF::Cream,
                      &ApplyPierce, nullptr);
    pool.emplace_back("rapid", "Rapid Bloom", "Fire 22% faster. Pew pew pew.", SF::SunYellow, &ApplyRapid, nullptr);
    pool.emplace_back("helper", "Second Sprout", "A mini sprout buddy joins you and shoots on its own.",
                      SF::LeafGreen, &ApplyHelper, &HelperAvailable);
    pool.emplace_back("hearty", "Hearty Roots", "Heal 30 HP right now and gain +15 max HP for the run.", HeartyColor,
                      &ApplyHearty, nullptr);
    pool.emplace_back("power", "Sun Power", "+18% seed damage. Feel the photosynthesis.", PowerColor, &ApplyPower,
                      nullptr);
    return pool;
}
