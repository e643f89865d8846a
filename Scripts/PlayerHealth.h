#pragma once
// The hero's hit points: damage from enemies and spit, heals, the red hit
// flash, the hurt cue, and two events for listeners (the HUD's health line on
// OnHealthChanged, the game manager's end of run on OnDeath).
//
// There is no invulnerability after a hit. A hit that brings the hero to 0 or
// below sets exactly 0 before OnHealthChanged, then raises OnDeath; later hits
// are ignored until a heal or the next run brings him back above 0.

#include <cstdint>

#include "Scripts/GameFeedback.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Life.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class SpriteRenderer;

class PlayerHealth : public Behaviour {
public:
    static constexpr float StartingMaxHp = 100.0f;  // a power-up raises it only for the run
    static constexpr float FlashDuration = 0.12f;
    static constexpr Rgba FlashColor{1.0f, 0.55f, 0.55f, 1.0f};

    float maxHp = StartingMaxHp;
    float currentHp = StartingMaxHp;  // set to maxHp in the creation step
    Event OnDeath;
    Event OnHealthChanged;

    // What dealt a hit: an enemy touching the hero, or a shot. It changes
    // nothing in play; a replay of a lost run rings it.
    struct Blow {
        enum class By : std::uint8_t { Nothing, Contact, Shot };
        By by = By::Nothing;
        // The enemy that touched him, or the one that spat the shot (for a
        // shot whose spitter is not known, shooter is 0 and this is Weed).
        GameFeedback::Enemy enemy = GameFeedback::Enemy::Weed;
        ObjectId source = 0;   // the enemy's object, or the shot's (pooled: see firedAt)
        ObjectId shooter = 0;  // a shot's spitter
        double firedAt = 0.0;  // a shot: the scene time it was fired
        double time = 0.0;     // the scene time of the blow
        Vec3 at{};             // where the source was as it struck
    };

    // Enemy contact and enemy spit. A not-a-number amount is ignored rather than
    // leaving the hero neither alive nor dead.
    void TakeDamage(float amount);
    // The same, noting what dealt it when it is taken.
    void TakeDamage(float amount, const Blow& from);
    // The last hit taken this run (By::Nothing before the first).
    const Blow& LastBlow() const { return lastBlow; }
    // Up to maxHp; raises OnHealthChanged. Does not test whether he is alive.
    // A not-a-number amount is ignored.
    void Heal(float amount);
    // Back to the starting maximum and full hit points; raises OnHealthChanged.
    void ResetHealth();

    bool IsAlive() const { return currentHp > 0.0f; }
    // currentHp / maxHp (not clamped), 0 when maxHp is not above 0.
    float Fraction() const { return maxHp > 0.0f ? currentHp / maxHp : 0.0f; }
    float FlashTimeLeft() const { return flashTimer; }

protected:
    void Awake() override;
    void Update() override;

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    // The hero's renderer. The hero may be composed with one or add it after
    // this behaviour, so a renderer missing at the creation step is looked for
    // again when the flash needs it.
    SpriteRenderer* Renderer();

    Ref<SpriteRenderer> sr;
    float flashTimer = 0.0f;
    Blow lastBlow;
};
