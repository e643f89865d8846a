/*
 * Remembers the hero's last seen health and pulses the motor when a change event finds less; Start
 * seeds that value before subscribing.
 */
#include "Scripts/HurtPulse.h"

#include "Scripts/GameSettings.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "platform/core/Vibration.h"

void HurtPulse::Start() {
    PlayerController* hero = PlayerController::Instance();
    PlayerHealth* h = hero ? hero->Health() : nullptr;
    // Nothing subscribes later, so without a hero here no pulse ever comes.
    if (!h) return;
    health = h;
    lastHp = h->currentHp;
    h->OnHealthChanged.Add(this, [this] { Changed(); });
}

void HurtPulse::Update() {
    // A run's reset puts the health back without an event; follow it here.
    if (PlayerHealth* h = health.Get()) lastHp = h->currentHp;
}

void HurtPulse::Changed() {
    PlayerHealth* h = health.Get();
    if (!h) return;
    const bool hurt = h->currentHp < lastHp;
    // Stored before the settings check, so 5 to 3 to 4 within one frame is one hurt, then a heal.
    lastHp = h->currentHp;
    if (hurt && GameSettings::VibrationOn() && Vibration::Current().CanVibrate())
        Vibration::Current().Pulse(GameSettings::HurtPulseMs);
}
