// SDL's video system started, or the reason the game has no display (see
// DisplayCheck.h; the check itself is plain C++ the tests compile without SDL).
#include <SDL.h>

#include "platform/hosts/desktop/DisplayCheck.h"

std::string StartVideo() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoVideoMessage(SDL_GetError());
    std::string message = CheckDisplay(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
    if (!message.empty()) SDL_Quit();
    return message;
}
