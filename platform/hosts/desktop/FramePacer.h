#pragma once
// Paces the desktop loop to the display: one frame per refresh of the screen
// the window is on (60 Hz when the display does not say). With vsync the swap
// has usually waited that long already; without it (switched off in the
// driver, a virtual display), or on a frame that presented nothing new because
// the picture had not changed, the loop sleeps out the rest of the refresh
// instead of spinning, and wakes early for the player's input.

#include <SDL.h>

#include <chrono>

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int FallbackHz = 60;

    // Follows the refresh rate of the display `window` is on now.
    void Follow(SDL_Window* window);
    int RefreshHz() const { return refreshHz; }
    double IntervalMs() const { return 1000.0 / refreshHz; }

    // Sleeps until one refresh after `frameStart` (or `intervalMs` after it,
    // when longer: a still screen rests), or until an event comes: true with
    // the event in `event` (the caller handles it) when one did.
    bool Wait(Clock::time_point frameStart, SDL_Event& event, double intervalMs = 0.0) const;

private:
    int refreshHz = FallbackHz;
};
