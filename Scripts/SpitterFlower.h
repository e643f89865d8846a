#pragma once
// The spitter flower: keeps its distance from the hero, circles him in a band
// around preferredRange and spits seeds at him every spitInterval seconds while
// he is within SpitReach.

#include "Scripts/EnemyBase.h"

class SpitterFlower : public EnemyBase {
public:
    GameFeedback::Enemy FeedbackKind() const override { return GameFeedback::Enemy::Spitter; }
    static constexpr float Scale = 0.95f;
    static constexpr float ApproachMargin = 0.4f;  // farther than range + this: walk in
    static constexpr float RetreatMargin = 0.6f;   // nearer than range - this: back off
    static constexpr float StrafeSpeedFactor = 0.55f;
    static constexpr float SpitReach = 11.0f;
    static constexpr float MuzzleOffset = 0.5f;
    static constexpr float FirstSpitMin = 0.8f;
    static constexpr float StrafeTurnMin = 1.4f;
    static constexpr float StrafeTurnMax = 2.4f;

    float preferredRange = 5.2f;
    float spitInterval = 2.3f;
    float spitDamage = 7.0f;
    float spitSpeed = 6.5f;

    float SpitTimer() const { return spitTimer; }
    float StrafeDir() const { return strafeDir; }
    float StrafeTimer() const { return strafeTimer; }

protected:
    void Start() override;
    void Behave() override;

private:
    friend struct EnemyTestAccess;
    float spitTimer = 0.0f;
    float strafeDir = 1.0f;
    float strafeTimer = 0.0f;
};
