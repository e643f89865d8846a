#pragma once
// The desktop's vibration motor: the rumble of the game controller the input
// has open (SDL's game-controller rumble), when that controller can rumble.
// With no controller, or one without motors, it cannot vibrate, so the
// settings offer no Vibration switch and the hurt pulse stays still.
//
// A pad's motors need a moment to spin up: a pulse shorter than MinPulseMs
// (the phone's 40 ms) rumbles for MinPulseMs, so it is felt at all.

#include "platform/core/Vibration.h"

class SdlInput;

class SdlRumble final : public Vibration {
public:
    static constexpr int MinPulseMs = 120;
    // Strengths of the low (heavy) and high (light) motors, of 65535.
    static constexpr unsigned LowStrength = 0x5000;
    static constexpr unsigned HighStrength = 0xB000;

    explicit SdlRumble(const SdlInput& input) : input(input) {}
    bool CanVibrate() const override;
    void Pulse(int milliseconds) override;

private:
    const SdlInput& input;
};
