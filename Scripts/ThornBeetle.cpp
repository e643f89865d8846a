#include "Scripts/ThornBeetle.h"

#include "Scripts/PlayerController.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

void ThornBeetle::Start() {
    if (SpriteRenderer* renderer = sr.Get()) renderer->sprite = SpriteFactory::BeetleSprite();
    Object().SetUniformScale(Scale);
    stateTimer = Random::Range(FirstAmbleMin, FirstAmbleMax);
    // The spawner's room-scaled value, put back after every charge.
    savedContactDamage = contactDamage;
    EnemyBase::Start();
}

void ThornBeetle::Behave() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    const float dt = DeltaTime();
    SceneObject& obj = Object();
    const Vec3 heroPos = hero->Object().Position();
    // The cycle keeps real time: a slowed beetle's tell and rest last as long.
    stateTimer -= dt;

    switch (state) {
        case BeetleState::Amble:
            MoveToward(heroPos, moveSpeed);
            contactDamage = savedContactDamage;
            // Too far off, it keeps walking and asks again every frame.
            if (stateTimer <= 0.0f && SqrDistance(heroPos, obj.Position()) < TelegraphRange * TelegraphRange) {
                state = BeetleState::Telegraph;
                stateTimer = TelegraphTime;
            }
            break;
        case BeetleState::Telegraph: {
            const float u = Random::Range(-1.0f, 1.0f);
            const float v = Random::Range(-1.0f, 1.0f);
            obj.SetPosition(obj.Position() + Vec3{u * ShakeAmount, v * ShakeAmount, 0.0f});
            // After the base's flash colour, so the tell shows through a hit.
            if (SpriteRenderer* renderer = sr.Get()) renderer->color = TelegraphTint;
            if (stateTimer <= 0.0f) {
                if (SpriteRenderer* renderer = sr.Get()) renderer->color = Rgba::White();
                // Aimed once: the charge does not steer.
                chargeDir = (heroPos - obj.Position()).Normalized();
                state = BeetleState::Charge;
                stateTimer = ChargeTime;
                contactDamage = chargeDamage;
            }
            break;
        }
        case BeetleState::Charge:
            obj.SetPosition(obj.Position() + chargeDir * (chargeSpeed * SpeedFactor() * dt));
            if (SpriteRenderer* renderer = sr.Get()) renderer->flipX = chargeDir.x < -0.05f;
            if (stateTimer <= 0.0f) {
                state = BeetleState::Recover;
                stateTimer = RecoverTime;
                contactDamage = savedContactDamage;
            }
            break;
        case BeetleState::Recover:
            if (stateTimer <= 0.0f) {
                state = BeetleState::Amble;
                stateTimer = Random::Range(AmbleMin, AmbleMax);
            }
            break;
    }
}
