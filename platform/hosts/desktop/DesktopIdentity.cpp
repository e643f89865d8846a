#include "platform/hosts/desktop/DesktopIdentity.h"

#include <vector>

#include "platform/compose/GameIcon.h"

#ifndef MOSSGLADE_APP_ID
#define MOSSGLADE_APP_ID "io.github.mossglade.Mossglade"
#endif

namespace {
// Large enough for a task bar on a high-density screen; the window system
// scales it down where it wants less.
constexpr int WindowIconSize = 128;
}  // namespace

const char* DesktopIdentity::AppId() { return MOSSGLADE_APP_ID; }

void DesktopIdentity::Announce() {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", AppId(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", AppId(), 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Mossglade");
}

bool DesktopIdentity::SetWindowIcon(SDL_Window* window) {
    if (window == nullptr) return false;
    GameIcon icon = GameIcon::Paint(WindowIconSize, IconShape::Tile);
    if (icon.rgba.empty()) return false;
    std::vector<std::uint8_t> pixels = icon.TopDown();
    // RGBA32: the bytes R, G, B, A in memory, whatever the machine's byte order.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), icon.size, icon.size, 32, icon.size * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
    return true;
}
