#include "Scripts/SpitterFlower.h"

#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

void SpitterFlower::Start() {
    if (SpriteRenderer* renderer = sr.Get()) renderer->sprite = SpriteFactory::SpitterSprite();
    Object().SetUniformScale(Scale);
    spitTimer = Random::Range(FirstSpitMin, spitInterval);
    strafeDir = Random::Range(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    EnemyBase::Start();
}

void SpitterFlower::Behave() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    const float dt = DeltaTime();
    SceneObject& obj = Object();

    // Measured once, before this frame's move: the band and the aim both use it.
    const Vec3 heroPos = hero->Object().Position();
    const Vec3 d = heroPos - obj.Position();
    const float dist = d.Magnitude();
    const Vec2 n = d.Normalized().XY();

    if (dist > preferredRange + ApproachMargin) {
        MoveToward(heroPos, moveSpeed);
    } else if (dist < preferredRange - RetreatMargin) {
        MoveToward(obj.Position() - d, moveSpeed);
    } else {
        // The reversal timer counts real time: a slowed flower circles slower
        // but changes its mind as often.
        strafeTimer -= dt;
        if (strafeTimer <= 0.0f) {
            strafeDir = -strafeDir;
            strafeTimer = Random::Range(StrafeTurnMin, StrafeTurnMax);
        }
        const Vec3 tangent{-n.y, n.x, 0.0f};
        obj.SetPosition(obj.Position() + tangent * (strafeDir * moveSpeed * StrafeSpeedFactor * SpeedFactor() * dt));
        if (SpriteRenderer* renderer = sr.Get()) renderer->flipX = d.x < -0.05f;
    }

    // Runs down even while the hero is out of reach, so the flower spits the
    // moment he comes within it.
    spitTimer -= dt * SpeedFactor();
    if (dist >= SpitReach) return;
    if (spitTimer > 0.0f) return;
    spitTimer = spitInterval;
    const Vec3 dir3{n.x, n.y, 0.0f};
    Projectile::Fire(GetScene(), obj.Position() + dir3 * MuzzleOffset, n, spitSpeed, spitDamage, false, nullptr)->SpatBy(*this);
}
