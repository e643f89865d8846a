// The desktop host's window: its size and drawable size, the events SDL
// sends about it (shown, hidden, focus, resized, uncovered, closed) and
// fullscreen. Beside DesktopHost.cpp, which keeps the frame loop.
#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "platform/compose/GameSession.h"
#include "platform/hosts/desktop/DesktopHost.h"
#include "platform/core/Terminal.h"
#include "platform/hosts/desktop/SdlAudioDevice.h"

void DesktopHost::UpdateGeometry() {
    if (window == nullptr) return;
    WindowGeometry& g = geometry;
    SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
    SDL_GL_GetDrawableSize(window, &g.drawableWidth, &g.drawableHeight);
    g.windowWidth = std::max(g.windowWidth, 1);
    g.windowHeight = std::max(g.windowHeight, 1);
    g.drawableWidth = std::max(g.drawableWidth, 1);
    g.drawableHeight = std::max(g.drawableHeight, 1);
    input.SetGeometry(g.windowWidth, g.windowHeight, g.drawableWidth, g.drawableHeight);
    // A high-DPI window draws more pixels per point: targets and text sizes keep their size to the eye.
    if (session) session->SetPixelRatio(static_cast<float>(g.drawableWidth) / static_cast<float>(g.windowWidth));
}

void DesktopHost::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            Suspend();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Suspend();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:  // a run in play still waits on its pause panel
            if (session != nullptr) session->Resume(PauseReason::FocusLost);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateGeometry();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_MOVED:  // perhaps to another screen, at another rate
            pacer.Follow(window);
            if (session != nullptr) session->RequestRedraw();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit = true;
            break;
        default:
            break;
    }
}

void DesktopHost::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Terminal::Say(std::string("cannot change fullscreen: ") + SDL_GetError());
    UpdateGeometry();
}
