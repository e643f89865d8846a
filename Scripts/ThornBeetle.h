#pragma once
// The thorn beetle: ambles at the hero, and when close enough shakes for a
// moment (the tell), charges in a straight line with a harder hit, then rests
// before ambling again. Amble -> Telegraph -> Charge -> Recover -> Amble.

#include <cstdint>

#include "Scripts/EnemyBase.h"

class ThornBeetle : public EnemyBase {
public:
    GameFeedback::Enemy FeedbackKind() const override { return GameFeedback::Enemy::Beetle; }
    enum class BeetleState : std::int32_t { Amble = 0, Telegraph = 1, Charge = 2, Recover = 3 };

    static constexpr float Scale = 1.05f;
    static constexpr float TelegraphRange = 6.5f;
    static constexpr float TelegraphTime = 0.55f;
    static constexpr float ChargeTime = 0.55f;
    static constexpr float RecoverTime = 0.7f;
    static constexpr float FirstAmbleMin = 0.6f;
    static constexpr float FirstAmbleMax = 1.6f;
    static constexpr float AmbleMin = 0.8f;
    static constexpr float AmbleMax = 1.8f;
    static constexpr float ShakeAmount = 0.03f;
    static constexpr Rgba TelegraphTint{1.0f, 0.75f, 0.4f, 1.0f};

    float chargeSpeed = 8.5f;
    // The charge hurts the same in every room; the spawner leaves it alone.
    float chargeDamage = 14.0f;

    BeetleState State() const { return state; }
    float StateTimer() const { return stateTimer; }
    Vec3 ChargeDir() const { return chargeDir; }
    float SavedContactDamage() const { return savedContactDamage; }

protected:
    void Start() override;
    void Behave() override;

private:
    friend struct EnemyTestAccess;
    BeetleState state = BeetleState::Amble;
    float stateTimer = 0.0f;
    Vec3 chargeDir{};
    float savedContactDamage = 0.0f;
};
