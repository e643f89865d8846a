/*
 * Puts the current stats back to their base values and drops everything power-ups added, with both
 * multipliers at a neutral 1.
 */
#include "Scripts/PlayerStats.h"

void PlayerStats::ResetForRun() {
    damage = baseDamage;
    fireInterval = baseFireInterval;
    projectileSpeed = baseProjectileSpeed;
    moveSpeed = baseMoveSpeed;
    projectileCount = 0;
    ricochetCount = 0;
    pierceCount = 0;
    orbitingPetals = 0;
    seedScale = 1.0f;
    damageMult = 1.0f;
    fireSeeds = false;
    iceSeeds = false;
    secondSprout = false;
    powerUps.clear();
}
