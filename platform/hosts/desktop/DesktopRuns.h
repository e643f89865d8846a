#pragma once
// The desktop's side of kept runs (ReplayKeeper does the rest, as on the web):
// every frame of the player's session goes through Step, so the session is
// recorded and a replay can take the screen; "Save replay" writes the run as
// a .mossglade-run file beside the progress and prints its path; `--replay
// FILE` checks a kept run and plays it; "Daily garden" gives the host a fresh
// session seeded from the date.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/compose/GameComposition.h"
#include "platform/compose/ReplayKeeper.h"

class FontLibrary;
class GameSession;
struct InputSnapshot;

class DesktopRuns {
public:
    // `session` is the host's: a daily garden replaces it in place, calling
    // `replacing(true)` just before the old one goes and `replacing(false)`
    // once the new one is made.
    void Open(std::unique_ptr<GameSession>& session, const SoundClips& clips, std::shared_ptr<FontLibrary> fonts,
              const std::filesystem::path& dataFolder, const std::string& replayPath,
              std::function<void(bool before)> replacing);

    // Before the session goes: a replay being watched ends, recording stops.
    void Close() { keeper.reset(); }

    // One frame: the player's session (recorded), or the replay on the screen.
    void Step(float realSeconds, InputSnapshot& input, float fixedStep);
    // What the frame shows.
    GameSession& Shown();
    bool Watching() const { return keeper && keeper->Watching(); }
    // The player went away while watching: the replay pauses.
    void Away() {
        if (Watching()) keeper->Playback()->SetPaused(true);
    }

    // Where a saved run goes: "run-20261225-191502.mossglade-run" in `folder`
    // (a number added when that name is taken).
    static std::filesystem::path NextRunPath(const std::filesystem::path& folder, std::int64_t unixSeconds);

private:
    std::string Save(const std::vector<std::uint8_t>& bytes);

    std::unique_ptr<GameSession>* session = nullptr;
    SoundClips clips;
    std::shared_ptr<FontLibrary> fonts;
    std::filesystem::path folder;
    std::unique_ptr<ReplayKeeper> keeper;
    std::function<void(bool)> onReplace;
};
