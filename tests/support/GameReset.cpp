/*
 * Clears the process-wide state of five gameplay classes by calling each one's own test reset in
 * turn.
 */
#include "GameReset.h"

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/SoundManager.h"

void ResetGameStatics() {
    EnemyBase::ResetForTests();
    Projectile::ResetForTests();
    DamageNumber::ResetForTests();
    PlayerController::ResetForTests();
    SoundManager::ResetForTests();
}
