#pragma once
// The desktop game's scripted runs and instruments, apart from the host: what
// the automation flags of DesktopOptions ask for (see DesktopOptions.h).
//
// Each frame the host calls, in this order:
//   Inject(frame, ...)        before reading events: this frame's scripted key
//                             presses, clicks (--click, --click-text), focus
//                             losses (--blur) and window resizes pushed as
//                             real SDL events, so they take the player's path;
//   AfterRender(frame, ...)   the frame is drawn, not yet presented: the
//                             screenshots due (--screenshot);
//   AfterPresent(frame, ...)  the scene dump due (--dump-scene); true when
//                             --frames is reached and the run ends.
// Note() marks the start-up steps; PrintStats() writes them, the renderer's
// figures and the game's state for --stats.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/compose/ScreenHold.h"
#include "platform/compose/SessionBot.h"

#include "platform/hosts/desktop/DesktopOptions.h"

class FontLibrary;
class GameSession;
class GlApi;

// The window's size in screen coordinates and its drawable's in pixels.
struct WindowGeometry {
    int windowWidth = 1, windowHeight = 1;
    int drawableWidth = 1, drawableHeight = 1;
};

class DesktopAutomation {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class Mark {
        VideoReady, DriverReady, WindowReady, FontsReady, ClipsReady, Composed, Taken, SessionReady, FirstRender, FirstFrame,
        DevicesReady, Count
    };

    DesktopAutomation(DesktopOptions& options, TimePoint processStart);

    // Resolves the --keys names to scancodes and checks the --hold screen;
    // false with a message for a name SDL or the game does not know.
    bool ResolveKeys();
    // Every --screenshot and --dump-scene path names a file that can be
    // written; false with a message for one that could only hang or fail (a
    // FIFO, a folder), before the window opens.
    bool CheckOutputs() const;
    // --hold: takes the game on towards its screen; call before each step.
    void Hold(GameSession& session);

    // The moment of a start-up step, as time since the process began. The
    // composition's steps (fonts, clips, composed) are noted from its own
    // thread, each in its own mark, and read only after it has been joined.
    void Note(Mark mark);

    void Inject(std::int64_t frame, SDL_Window* window, const GameSession& session, const WindowGeometry& geometry);
    void AfterRender(std::int64_t frame, const GameSession& session, const WindowGeometry& geometry);
    // A screenshot is due this frame: it must be drawn even if nothing changed.
    bool WantsPixels(std::int64_t frame) const;
    bool AfterPresent(std::int64_t frame, const GameSession& session);

    void PrintStats(const GlApi& gl, const GameSession& session, const FontLibrary* fonts) const;
    // False once a screenshot or scene dump asked for on the command line
    // could not be written (each said so on stderr): the run then exits 1.
    bool OutputsWritten() const { return outputsWritten; }

private:
    void DriveBot(Uint32 window, const GameSession& session);
    bool ShotDue(const DesktopOptions::Shot& shot, std::int64_t frame) const;
    bool LastFrame(std::int64_t frame) const { return options.frames > 0 && frame + 1 >= options.frames; }
    // Points a --click-text click at its label's centre; false when no such
    // label is visible.
    bool FindLabel(DesktopOptions::Click& click, const GameSession& session, const WindowGeometry& geometry) const;

    DesktopOptions& options;
    TimePoint processStart;
    std::vector<SDL_Scancode> keyCodes;  // of options.keys, in order
    std::optional<ScreenHold> hold;
    SessionBot bot;
    BotKeys botHeld;  // the bot's keys as last pushed
    double marks[static_cast<int>(Mark::Count)] = {};
    bool outputsWritten = true;
};
