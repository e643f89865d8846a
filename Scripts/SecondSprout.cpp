/*
 * Floats a small helper beside the hero and lets it shoot at the nearest enemy. Each update moves
 * it first, then fires from the moved position if the game is being played and the timer has run
 * out.
 */
#include "Scripts/SecondSprout.h"

#include <cmath>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

void SecondSprout::Awake() {
    SpriteRenderer* renderer = Object().AddBehaviour<SpriteRenderer>();
    renderer->sprite = SpriteFactory::HelperSprite();
    renderer->sortingOrder = SortingOrder;
    sr = renderer;
    Object().SetUniformScale(Scale);
}

void SecondSprout::Update() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    const float dt = DeltaTime();
    bobPhase += BobSpeed * dt;
    const Vec3 offset = PlayerController::HelperOffset + Vec3{0.0f, std::sin(bobPhase) * BobHeight, 0.0f};
    const Vec3 target = hero->Object().Position() + offset;
    SceneObject& obj = Object();
    Vec3 pos = obj.Position();
    // At 60 frames a second this closes 6 / 60 = 0.1 of the gap. The clamp stops it overshooting
    // the target after a frame longer than 1/6 s.
    pos += (target - pos) * Clamp01(FollowRate * dt);
    obj.SetPosition(pos);

    // Following works in every state; shooting only in Playing.
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->State() != GameState::Playing) return;
    fireTimer -= dt;
    if (fireTimer > 0.0f) return;
    EnemyBase* enemy = EnemyBase::NearestTo(pos, Range);
    if (!enemy) return;
    // Reset only once a target is found: with nobody in range the timer stays at or below zero, so
    // the next enemy to come within range is shot at without a wait.
    fireTimer = fireInterval;
    const Vec3 d = (enemy->Object().Position() - pos).Normalized();
    // Plain seeds: no stats, so no burn, slow, pierce or ricochet, and silent.
    Projectile::Fire(GetScene(), pos, d.XY(), seedSpeed, seedDamage, true, nullptr);
}
