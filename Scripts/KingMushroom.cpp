/*
 * Drives the boss as a small state machine stepped by Behave(). A charge or a wind-up is handled
 * first and returns early, so walking, spitting and summoning happen only in the walking state and
 * their timers stand still meanwhile. Phase() is worked out afresh from health on every step and
 * picks the speeds, delays and fan shape. Start() must run before the first step, because it arms
 * the timers and keeps the contact damage that a charge replaces for a while.
 */
#include "Scripts/KingMushroom.h"

#include <cmath>

#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

// Both limits are strict, so a fraction exactly on one belongs to the later phase: 50 of 100 hit
// points gives 0.5, phase 2. A maximum of zero or less counts as phase 3 and avoids the division.
int KingMushroom::Phase() const {
    if (maxHp <= 0.0f) return 3;
    const float fraction = currentHp / maxHp;
    if (fraction > Phase2Above) return 1;
    if (fraction > Phase3Above) return 2;
    return 3;
}

void KingMushroom::Start() {
    if (SpriteRenderer* renderer = sr.Get()) renderer->sprite = SpriteFactory::BossSprite();
    Object().SetUniformScale(Scale);
    HitRadius = BossHitRadius;
    spitTimer = FirstSpitDelay;
    chargeTimer = FirstChargeDelay;
    summonTimer = summonInterval;
    // Put back at the end of each charge, so a change made to contactDamage after this point lasts
    // only until then.
    savedContact = contactDamage;
    EnemyBase::Start();
    TellFeedback(GameFeedback::Kind::BossEntered, Object().Position().XY());
}

void KingMushroom::Behave() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    const float dt = DeltaTime();
    SceneObject& obj = Object();
    const Vec3 heroPos = hero->Object().Position();
    const int p = Phase();

    if (chargeState == Charging) {
        chargeStateTimer -= dt;
        // At a SpeedFactor() of 1 a charge covers about 9.5 × 0.6 = 5.7 units. The state timer
        // runs on plain dt, so a lower factor shortens the charge instead of drawing it out.
        obj.SetPosition(obj.Position() + chargeDir * (ChargeSpeed * SpeedFactor() * dt));
        if (chargeStateTimer <= 0.0f) {
            chargeState = Walking;
            contactDamage = savedContact;
            // Rearmed here and not at the wind-up, so the delay counts from the end of the charge.
            chargeTimer = p == 3 ? Phase3NextChargeDelay : NextChargeDelay;
        }
        return;
    }
    if (chargeState == WindingUp) {
        chargeStateTimer -= dt;
        const float u = Random::Range(-1.0f, 1.0f);
        const float v = Random::Range(-1.0f, 1.0f);
        obj.SetPosition(obj.Position() + Vec3{u * ShakeAmount, v * ShakeAmount, 0.0f});
        if (chargeStateTimer <= 0.0f) {
            // Aimed once, at the end of the wind-up: the charge does not steer.
            chargeDir = (heroPos - obj.Position()).Normalized();
            chargeState = Charging;
            chargeStateTimer = ChargeTime;
            contactDamage = ChargeContactDamage;
        }
        return;
    }

    MoveToward(heroPos, p == 3 ? moveSpeed * Phase3SpeedFactor : moveSpeed);

    // Runs in phase 1 too, so a boss that reaches phase 2 late winds up at once.
    chargeTimer -= dt;
    if (p >= 2 && chargeTimer <= 0.0f) {
        chargeState = WindingUp;
        chargeStateTimer = WindUpTime;
        return;
    }

    spitTimer -= dt * SpeedFactor();
    if (spitTimer <= 0.0f) SpitFan(p);

    if (p >= 2) {
        summonTimer -= dt;
        if (summonTimer <= 0.0f) {
            // Rearmed before the lookup, so with no room manager this pair is skipped, not retried
            // on the next step.
            summonTimer = summonInterval;
            if (RoomManager* rooms = RoomManager::Instance()) {
                const Vec3 pos = obj.Position();
                rooms->SpawnMinion(pos + LeftMinionOffset);
                rooms->SpawnMinion(pos + RightMinionOffset);
            }
        }
    }
}

void KingMushroom::SpitFan(int phase) {
    spitTimer = phase == 3 ? spitInterval * Phase3SpitFactor : spitInterval;
    PlayerController* hero = PlayerController::Instance();
    const Vec3 pos = Object().Position();
    // With no hero the direction is zero, atan2 gives 0 and the fan points along +x.
    const Vec2 n = hero ? (hero->Object().Position() - pos).Normalized().XY() : Vec2{};
    const float aim = std::atan2(n.y, n.x);
    const int seeds = phase == 3 ? Phase3FanSeeds : FanSeeds;
    const float spread = phase == 3 ? Phase3FanSpread : FanSpread;
    // The middle seed flies straight at the hero; the others fan out evenly,
    // in order of increasing angle.
    for (int i = 0; i < seeds; ++i) {
        // Offsets are centred on the aim: three seeds at 0.22 give -0.22, 0 and +0.22 radians,
        // five at 0.30 run from -0.6 to +0.6.
        const float angle = aim + spread * (static_cast<float>(i) - static_cast<float>(seeds - 1) * 0.5f);
        const Vec2 d{std::cos(angle), std::sin(angle)};
        Projectile::Fire(GetScene(), pos + Vec3{d.x, d.y, 0.0f} * MuzzleOffset, d, spitSpeed, spitDamage, false, nullptr)
            ->SpatBy(*this);
    }
}
