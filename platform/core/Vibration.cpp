/*
 * Holds the process's one shared motor, created on first use as a recorder that cannot vibrate.
 */
#include "platform/core/Vibration.h"

#include <algorithm>

namespace {

std::shared_ptr<Vibration>& Slot() {
    static std::shared_ptr<Vibration> current = std::make_shared<RecordingVibration>();
    return current;
}

}  // namespace

Vibration& Vibration::Current() { return *Slot(); }

std::shared_ptr<Vibration> Vibration::CurrentShared() { return Slot(); }

void Vibration::SetCurrent(std::shared_ptr<Vibration> motor) {
    Slot() = motor ? std::move(motor) : std::make_shared<RecordingVibration>();
}

void RecordingVibration::Pulse(int milliseconds) {
    // A request for 0 is kept as 1, and 5000 as 1000.
    if (able) pulses.push_back(std::clamp(milliseconds, 1, MaxPulseMs));
}
