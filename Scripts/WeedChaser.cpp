/*
 * Steers by one phase that Start sets at random and Behave advances with frame time; its sine
 * drives both the aim point and the tilt.
 */
#include "Scripts/WeedChaser.h"

#include <cmath>

#include "Scripts/PlayerController.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

void WeedChaser::Start() {
    if (SpriteRenderer* renderer = sr.Get()) renderer->sprite = SpriteFactory::WeedSprite();
    Object().SetUniformScale(Scale);
    wobblePhase = Random::Range(0.0f, 2.0f * Pi);
    EnemyBase::Start();
}

void WeedChaser::Behave() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    wobblePhase += WobbleRate * DeltaTime();

    const Vec3 heroPos = hero->Object().Position();
    const Vec2 n = (heroPos - Object().Position()).Normalized().XY();

    // Aim at a point that swings across the line of approach, beside the hero.
    const float s = std::sin(wobblePhase);
    // The approach direction turned a quarter turn: for n = (1, 0) side is (0, 1), so the aim
    // point swings between 0.6 above and 0.6 below the hero.
    const Vec3 side{-n.y, n.x, 0.0f};
    MoveToward(heroPos + side * (s * WobbleReach), moveSpeed);
    Object().SetRotation(std::sin(wobblePhase) * TiltDegrees);
}
