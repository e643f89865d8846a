/*
 * Applies hits and heals to the hero's hit points, raising events once the new value is written,
 * and runs the flash that each accepted hit starts.
 */
#include "Scripts/PlayerHealth.h"

#include <cmath>

#include "Scripts/SoundManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

void PlayerHealth::Awake() {
    currentHp = maxHp;
    sr = Object().GetBehaviour<SpriteRenderer>();
}

SpriteRenderer* PlayerHealth::Renderer() {
    if (!sr.IsPresent()) sr = Object().GetBehaviour<SpriteRenderer>();
    return sr.Get();
}

void PlayerHealth::TakeDamage(float amount) { TakeDamage(amount, Blow{}); }

void PlayerHealth::TakeDamage(float amount, const Blow& from) {
    if (!(currentHp > 0.0f)) return;
    if (std::isnan(amount)) return;
    lastBlow = from;
    lastBlow.time = GetScene().GetClock().TimeDouble();
    currentHp -= amount;
    // Listeners never see a negative value.
    if (currentHp <= 0.0f) currentHp = 0.0f;
    flashTimer = FlashDuration;
    if (SoundManager* sound = SoundManager::Instance()) sound->Hurt();
    OnHealthChanged.Invoke();
    // Tested again because a listener may have healed him just now, in which case OnDeath is not
    // raised.
    if (currentHp > 0.0f) return;
    OnDeath.Invoke();
}

void PlayerHealth::Heal(float amount) {
    // fmin would drop a not-a-number sum and heal to full.
    if (std::isnan(amount)) return;
    // With a maximum of 100, healing 25 at 90 gives 100, not 115.
    currentHp = std::fmin(maxHp, currentHp + amount);
    OnHealthChanged.Invoke();
}

void PlayerHealth::ResetHealth() {
    lastBlow = {};
    maxHp = StartingMaxHp;
    currentHp = maxHp;
    OnHealthChanged.Invoke();
}

void PlayerHealth::Update() {
    if (flashTimer <= 0.0f) return;
    SpriteRenderer* renderer = Renderer();
    if (!renderer) return;
    flashTimer -= DeltaTime();
    // The step that ends the flash writes white once; after that the early return leaves the
    // colour alone.
    renderer->color = flashTimer > 0.0f ? FlashColor : Rgba::White();
}
