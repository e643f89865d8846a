#pragma once
// A short pulse of the device's vibration motor each time the hero loses
// health, while the Vibration setting is on and the device can vibrate.
// Watches the hero's OnHealthChanged: a change to less than the health seen
// before is a hurt; heals and the reset of a new run are not.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class PlayerHealth;

class HurtPulse : public Behaviour {
protected:
    void Start() override;
    void Update() override;

private:
    void Changed();

    Ref<PlayerHealth> health;
    float lastHp = 0.0f;
};
