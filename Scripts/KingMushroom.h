#pragma once
// The king mushroom, boss of rooms 5 and 10. Three phases by remaining health:
// it always walks at the hero and spits fans of seeds; from phase 2 it also
// winds up and charges and summons pairs of weeds; in phase 3 it walks faster,
// spits wider fans more often and charges more often.

#include <cstdint>

#include "Scripts/EnemyBase.h"

class KingMushroom : public EnemyBase {
public:
    GameFeedback::Enemy FeedbackKind() const override { return GameFeedback::Enemy::Boss; }
    static constexpr float Scale = 1.9f;
    static constexpr float BossHitRadius = 0.95f;
    static constexpr float FirstSpitDelay = 1.2f;
    static constexpr float FirstChargeDelay = 5.0f;
    static constexpr float Phase2Above = 0.66f;   // health fraction above which it is phase 1
    static constexpr float Phase3Above = 0.33f;   // above which it is phase 2
    static constexpr float Phase3SpeedFactor = 1.35f;
    static constexpr float Phase3SpitFactor = 0.72f;
    static constexpr int FanSeeds = 3;
    static constexpr int Phase3FanSeeds = 5;
    static constexpr float FanSpread = 0.22f;       // radians between neighbouring seeds
    static constexpr float Phase3FanSpread = 0.30f;
    static constexpr float MuzzleOffset = 0.9f;
    static constexpr float WindUpTime = 0.6f;
    static constexpr float ChargeTime = 0.6f;
    static constexpr float ChargeSpeed = 9.5f;
    static constexpr float ChargeContactDamage = 18.0f;
    static constexpr float ShakeAmount = 0.04f;
    static constexpr float NextChargeDelay = 7.0f;
    static constexpr float Phase3NextChargeDelay = 4.0f;
    static constexpr Vec3 LeftMinionOffset{-1.6f, -0.6f, 0.0f};
    static constexpr Vec3 RightMinionOffset{1.6f, -0.6f, 0.0f};

    enum ChargeStates : std::int32_t { Walking = 0, WindingUp = 1, Charging = 2 };

    float spitInterval = 1.9f;
    float spitDamage = 9.0f;
    float spitSpeed = 6.8f;
    float summonInterval = 7.0f;

    // 1 to 3, from the hit points left; only rises, since nothing heals it.
    int Phase() const;

    float SpitTimer() const { return spitTimer; }
    float SummonTimer() const { return summonTimer; }
    float ChargeTimer() const { return chargeTimer; }
    std::int32_t ChargeState() const { return chargeState; }
    float ChargeStateTimer() const { return chargeStateTimer; }
    Vec3 ChargeDir() const { return chargeDir; }

protected:
    void Start() override;
    void Behave() override;

private:
    friend struct EnemyTestAccess;
    void SpitFan(int phase);

    float spitTimer = 0.0f;
    float summonTimer = 0.0f;
    float chargeTimer = 0.0f;
    std::int32_t chargeState = Walking;
    float chargeStateTimer = 0.0f;
    Vec3 chargeDir{};
    float savedContact = 0.0f;
};
