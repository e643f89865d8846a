/*
 * Turns a display's refresh rate into a frame interval and spends what is left of it waiting on
 * SDL's event queue, so that input cuts the sleep short.
 */
#include "platform/hosts/desktop/FramePacer.h"

#include <algorithm>
#include <cmath>

void FramePacer::Follow(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
    const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    // Refresh rates outside what screens do are a driver's guess, not the screen.
    refreshHz = known && mode.refresh_rate >= 24 && mode.refresh_rate <= 500 ? mode.refresh_rate : FallbackHz;
}

bool FramePacer::Wait(Clock::time_point frameStart, SDL_Event& event, double intervalMs) const {
    const double spent = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
    // At 60 Hz the interval is about 16.67 ms, so a frame that took 5 ms leaves 11.67, rounded
    // down to an 11 ms timeout.
    const double left = std::max(IntervalMs(), intervalMs) - spent;
    if (left < 1.0) return false;
    return SDL_WaitEventTimeout(&event, static_cast<int>(std::floor(left))) != 0;
}
