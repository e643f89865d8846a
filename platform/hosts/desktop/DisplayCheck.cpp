/*
 * Turns SDL's choice of video driver, or its failure to start video, into a message for the
 * player, with an empty string meaning nothing to report. CheckDisplay passes a driver that is not
 * among its few windowless names, and passes one of those only if the requested list names it too.
 * Both message builders end with the same advice on how to start the game.
 */
#include "platform/hosts/desktop/DisplayCheck.h"
#include "platform/core/Terminal.h"

#include <cctype>
#include <string_view>

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative char, which a byte above 127
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

bool Requested(std::string_view driver, std::string_view list) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // With no comma left, substr takes the whole rest. In "x11, offscreen" the second entry is
        // " offscreen", which matches once its space is trimmed.
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (SameName(name, driver)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

constexpr const char* HowToRunHeadless =
    " (no X server or Wayland compositor: DISPLAY and WAYLAND_DISPLAY point nowhere). "
    "Start it from a desktop session, or set SDL_VIDEODRIVER=offscreen to run without a window.";

}  // namespace

std::string CheckDisplay(const char* driver, const char* requested) {
    const std::string_view name = driver != nullptr ? driver : "";
    const bool drawsNowhere = SameName(name, "offscreen") || SameName(name, "dummy") || SameName(name, "evdev");
    if (!drawsNowhere) return {};
    if (requested != nullptr && Requested(name, requested)) return {};
    return Terminal::Headed("no display to show the game on: SDL found only its \"" + std::string(name) + "\" video driver") +
           HowToRunHeadless;
}

std::string NoVideoMessage(const char* sdlError) {
    return Terminal::Headed("no display to show the game on: ") + (sdlError != nullptr ? sdlError : "") +
           HowToRunHeadless;
}
