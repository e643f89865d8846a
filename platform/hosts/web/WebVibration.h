#pragma once
// The page's vibration motor: navigator.vibrate, where the browser has it
// (phones with Chrome or Firefox; not Safari, not most desktops). Without it
// the game offers no vibration setting.

#include "platform/core/Vibration.h"

class WebVibration final : public Vibration {
public:
    WebVibration();
    bool CanVibrate() const override { return able; }
    void Pulse(int milliseconds) override;

private:
    bool able = false;
};
