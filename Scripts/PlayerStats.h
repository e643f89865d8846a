#pragma once
// The hero's stat block for the current run: fixed base values, the current
// values that power-ups change, and the flags and counters that the seeds, the
// petals and the second sprout read. It sits on the hero's scene object.
//
// The creation step performs the run reset, so the construction values of the
// current fields are never seen.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"

class PlayerStats : public Behaviour {
public:
    float baseDamage = 10.0f;
    float baseFireInterval = 0.45f;
    float baseProjectileSpeed = 12.0f;
    float baseMoveSpeed = 5.2f;

    float damage = 0.0f;
    float fireInterval = 0.0f;
    float projectileSpeed = 0.0f;
    float moveSpeed = 0.0f;
    std::int32_t projectileCount = 0;  // extra seeds per volley
    std::int32_t ricochetCount = 0;
    std::int32_t pierceCount = 0;
    float seedScale = 0.0f;
    float damageMult = 0.0f;
    bool fireSeeds = false;
    bool iceSeeds = false;
    std::int32_t orbitingPetals = 0;
    bool secondSprout = false;
    // The keys of the power-ups taken this run, in the order they were taken
    // (a kept run is put back by taking them again).
    std::vector<std::string> powerUps;

    // Restore the run's starting values.
    void ResetForRun();
    // What each of the hero's seeds carries.
    float EffectiveDamage() const { return damage * damageMult; }

protected:
    void Awake() override { ResetForRun(); }
};
