#pragma once
// How the desktop knows the game's window: by the app id its menu entry is
// named after (share/applications/<app id>.desktop), given to the window
// system as the X11 WM_CLASS and the Wayland app id so that docks and task
// bars match the window to the menu entry, and by the window icon, the same
// picture as the menu's (GameIcon).

#include <SDL.h>

namespace DesktopIdentity {

// The app id the build installs the menu entry under.
const char* AppId();

// Before SDL_Init: the window class and app id (unless the player set
// SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS himself), and the
// application name sound servers show.
void Announce();

// Paints the icon and gives it to the window. False (and the window keeps the
// window system's default) when no picture or surface could be made.
bool SetWindowIcon(SDL_Window* window);

}  // namespace DesktopIdentity
