#pragma once
// The second sprout: floats up and to the left of the hero, bobbing, and in
// Playing shoots plain seeds (no burn, slow, pierce or ricochet) at the nearest
// enemy within Range. Made and destroyed by the hero as the stat block's
// secondSprout flag comes and goes.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class SpriteRenderer;

class SecondSprout : public Behaviour {
public:
    static constexpr int SortingOrder = 3;
    static constexpr float Scale = 0.6f;
    static constexpr float Range = 9.0f;
    static constexpr float FollowRate = 6.0f;  // fraction of the gap closed per second
    static constexpr float BobSpeed = 3.0f;    // radians per second
    static constexpr float BobHeight = 0.12f;

    float fireInterval = 0.7f;
    float seedDamage = 4.0f;
    float seedSpeed = 10.0f;

protected:
    void Awake() override;
    void Update() override;

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    float fireTimer = 0.0f;
    float bobPhase = 0.0f;
    Ref<SpriteRenderer> sr;
};
