#pragma once
// The weed: walks at the hero, weaving from side to side across the line of
// approach so that a still hero's seeds do not line up on it.

#include "Scripts/EnemyBase.h"

class WeedChaser : public EnemyBase {
public:
    static constexpr float Scale = 0.95f;
    static constexpr float WobbleRate = 5.0f;    // radians per second
    static constexpr float WobbleReach = 0.6f;   // sideways swing of the aim point
    static constexpr float TiltDegrees = 6.0f;

    float WobblePhase() const { return wobblePhase; }

protected:
    void Start() override;
    void Behave() override;

private:
    friend struct EnemyTestAccess;
    float wobblePhase = 0.0f;
};
