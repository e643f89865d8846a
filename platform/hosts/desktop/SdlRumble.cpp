/*
 * Both methods ask the input for its controller on every call, so no pad pointer is kept between
 * pulses.
 */
#include "platform/hosts/desktop/SdlRumble.h"

#include <SDL.h>

#include <algorithm>

#include "platform/hosts/desktop/SdlInput.h"

bool SdlRumble::CanVibrate() const {
    SDL_GameController* pad = input.Controller();
    return pad != nullptr && SDL_GameControllerHasRumble(pad) == SDL_TRUE;
}

void SdlRumble::Pulse(int milliseconds) {
    if (!CanVibrate()) return;
    // A request for 40 ms rumbles for 120.
    const int length = std::clamp(milliseconds, MinPulseMs, MaxPulseMs);
    SDL_GameControllerRumble(input.Controller(), LowStrength, HighStrength, static_cast<Uint32>(length));
}
