/*
 * Passes SDL events and frame times on to a RunKeeper that exists only from Open to Close; outside
 * that time the calls other than Open do nothing.
 */
#include "platform/hosts/desktop/DesktopRunKeeping.h"

#include "platform/compose/RunKeeper.h"
#include "platform/storage/RunStore.h"

DesktopRunKeeping::DesktopRunKeeping() = default;

DesktopRunKeeping::~DesktopRunKeeping() { Close(); }

void DesktopRunKeeping::Open(GameSession& session, const std::filesystem::path& dataFolder) {
    if (dataFolder.empty())
        store = std::make_unique<MemoryRunStore>();
    else
        store = std::make_unique<FileRunStore>((dataFolder / "runs").string());
    keeper = std::make_unique<RunKeeper>(session, *store);
    keeper->Open();
}

void DesktopRunKeeping::Notice(const SDL_Event& e) {
    if (!keeper) return;
    bool gone = e.type == SDL_QUIT || e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND ||
                e.type == SDL_APP_TERMINATING || e.type == SDL_APP_LOWMEMORY;
    // SDL sends its window changes under one event type, so e.window.event is read only once that
    // type is certain.
    if (e.type == SDL_WINDOWEVENT) {
        const Uint8 w = e.window.event;
        gone = w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_HIDDEN || w == SDL_WINDOWEVENT_MINIMIZED ||
               w == SDL_WINDOWEVENT_CLOSE;
    }
    if (gone) keeper->WriteNow();
}

void DesktopRunKeeping::AfterFrame(double realSeconds) {
    if (keeper) keeper->AfterFrame(realSeconds);
}

void DesktopRunKeeping::WriteNow() {
    if (keeper) keeper->WriteNow();
}

void DesktopRunKeeping::Close() {
    // Writes one last time, then lets the keeper go before the store it was built on. A second
    // Close, such as the destructor's, finds both empty.
    if (keeper) keeper->WriteNow();
    keeper.reset();
    store.reset();
}
