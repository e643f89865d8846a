#pragma once
// The device's vibration motor, for short pulses of feedback (the hero being
// hurt). Vibration::Current() is the motor of this process: one that cannot
// vibrate until a host installs its own (the web page's navigator.vibrate), so
// a desktop or a test without one simply has none, never an error.

#include <memory>
#include <vector>

class Vibration {
public:
    // Pulses are kept within this, so a bad length never buzzes for long.
    static constexpr int MaxPulseMs = 1000;

    virtual ~Vibration() = default;
    virtual bool CanVibrate() const = 0;
    // One pulse of `milliseconds` (clamped to 1..MaxPulseMs). Does nothing
    // where the device cannot vibrate.
    virtual void Pulse(int milliseconds) = 0;

    // Never null.
    static Vibration& Current();
    static std::shared_ptr<Vibration> CurrentShared();
    // Install `motor`; null puts back the default (one that cannot vibrate).
    static void SetCurrent(std::shared_ptr<Vibration> motor);
};

// Keeps the pulses it was asked for: the default (with able = false) and the
// tests' motor.
class RecordingVibration : public Vibration {
public:
    explicit RecordingVibration(bool canVibrate = false) : able(canVibrate) {}
    bool CanVibrate() const override { return able; }
    void Pulse(int milliseconds) override;
    const std::vector<int>& Pulses() const { return pulses; }

private:
    bool able;
    std::vector<int> pulses;
};
