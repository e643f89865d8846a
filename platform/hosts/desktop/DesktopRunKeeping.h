#pragma once
// The desktop game's kept run: a RunKeeper over the file store in the data
// folder's "runs" folder (in memory only when there is no data folder), told
// at once whenever SDL says the player may be gone: the window losing focus,
// hidden or minimised, closing, the quit request, the app going to the
// background or being terminated (phones and tablets).

#include <SDL.h>

#include <filesystem>
#include <memory>

class GameSession;
class RunKeeper;
class RunStore;

class DesktopRunKeeping {
public:
    DesktopRunKeeping();
    ~DesktopRunKeeping();
    DesktopRunKeeping(const DesktopRunKeeping&) = delete;
    DesktopRunKeeping& operator=(const DesktopRunKeeping&) = delete;

    // Opens the store and offers a kept run on the title.
    void Open(GameSession& session, const std::filesystem::path& dataFolder);
    // Every SDL event, before the host handles it.
    void Notice(const SDL_Event& e);
    void AfterFrame(double realSeconds);
    void WriteNow();
    // Goes before the session does.
    void Close();

private:
    std::unique_ptr<RunStore> store;
    std::unique_ptr<RunKeeper> keeper;
};
