#pragma once
// Whether SDL's video system found a real display. With no X server and no
// Wayland compositor SDL falls back to a driver that draws nowhere
// ("offscreen", "dummy"): the game would run unseen at full speed. That is
// only right when it was asked for by name (SDL_VIDEODRIVER=offscreen, as the
// tools and tests may use); otherwise the player is told there is no display.

#include <string>

// Call after SDL_Init(SDL_INIT_VIDEO) succeeded. `driver` is SDL's current
// video driver, `requested` the SDL_VIDEODRIVER variable (null when unset; it
// may list several names, comma-separated). Empty when all is well, else the
// message to print.
std::string CheckDisplay(const char* driver, const char* requested);

// The same when SDL_Init(SDL_INIT_VIDEO) itself failed with `sdlError`.
std::string NoVideoMessage(const char* sdlError);

// SDL_Init of video and events, then the check above. Empty when the game has
// a display; otherwise the message, with SDL shut down again (SdlVideo.cpp).
std::string StartVideo();
