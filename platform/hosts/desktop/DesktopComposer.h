#pragma once
// The desktop game composed beside its window. Opening SDL's window and GL
// context takes most of the start and the game can do nothing to shorten it;
// reading the font, the saved progress and the sound clips and composing the
// scene need neither, so a thread of their own does them meanwhile and the
// first frame only waits for whichever is later.
//
// What the thread does touches no SDL or GL at all (the folders it reads are
// found on the main thread first). It sets the process's default font and
// preferences store (FontLibrary::SetDefault, Preferences::SetCurrent), which
// the main thread reads only after Take() has joined it. The window, the
// renderer and everything else that needs the context stay on the main thread.
//
// A composition that throws is reported by Take() with what it threw, never a
// hang or an exception escaping the thread; a composer that is never taken
// from still waits for its thread when it goes.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/compose/GameComposition.h"
#include "platform/storage/FilePreferences.h"

class FontLibrary;
class GameSession;

// Everything a start composes before the first frame. The session goes
// first, before the store and the font it reads.
struct DesktopGame {
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<PreferencesStore> preferences;
    SoundClips clips;
    std::unique_ptr<GameSession> session;

    DesktopGame();
    DesktopGame(DesktopGame&&) noexcept;
    DesktopGame& operator=(DesktopGame&&) noexcept;
    ~DesktopGame();
};

// What a start reads and with which seed, every folder already found.
struct DesktopGameFiles {
    std::string fontDir;                    // empty: the system's fonts
    std::filesystem::path dataFolder;       // empty: progress kept for this session only
    std::filesystem::path soundsFolder;
    bool stats = false;                     // say how many clips were read, and from where
    std::optional<std::uint64_t> seed;
};

// Reads the font, the progress and the clips and composes the game, installing
// the font and the store as the process's defaults. `ready` is told after the
// font (0), after the progress and the clips (1) and once composed (2).
DesktopGame ComposeDesktopGame(const DesktopGameFiles& files, const std::function<void(int step)>& ready = {});

class DesktopComposer {
public:
    using Job = std::function<DesktopGame()>;

    // Starts `job` on a thread of its own at once.
    explicit DesktopComposer(Job job);
    // Waits for the thread if it was never taken from.
    ~DesktopComposer();
    DesktopComposer(const DesktopComposer&) = delete;
    DesktopComposer& operator=(const DesktopComposer&) = delete;

    // Waits for the job and hands over what it made. When it threw, the game
    // is empty (no session) and `failure` says what it threw. Once only.
    DesktopGame Take(std::string& failure);

private:
    DesktopGame made;
    std::string failed;
    std::thread worker;  // last: starts once the fields above exist
};
