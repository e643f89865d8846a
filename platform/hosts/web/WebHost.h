#pragma once
// The web host: one page, one canvas, driven by the browser's animation frames.
//
// It owns the browser side of the game: the WebGL canvas and its size, the
// input snapshot, the pause rule, Web Audio and localStorage. The game itself,
// its frame and the renderer are one GameSession (platform/compose), composed
// exactly as on the desktop. Each animation frame the host re-measures the
// canvas, steps the session when the player is there, and draws. The page
// (shell/index.html) talks to it through a handful of exported functions: the
// debug hook, the resume tap and the portrait hint.
//
// Files the game reads come from the page's preloaded data (mossglade.data),
// at the paths the desktop reads: DejaVu Sans under
// /usr/share/fonts/truetype/dejavu. The sound clips are not downloaded: they
// are synthesised in the page after the first frame (WebClipMaker).

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/hosts/web/WebRuns.h"

#include "platform/compose/ScreenHold.h"
#include "platform/gl/GlApi.h"
#include "platform/hosts/web/WebCanvas.h"
#include "platform/hosts/web/WebClipMaker.h"
#include "platform/hosts/web/WebContextWatch.h"
#include "platform/hosts/web/WebInput.h"
#include "platform/hosts/web/WebPause.h"
#include "platform/hosts/web/WebRunKeeping.h"
#include "platform/ui/ScreenRect.h"

class FontLibrary;
class FrameRenderer;
class GlRenderer;
class GameSession;
class WebAudioOutput;
class WebPreferences;

class WebHost {
public:
    static constexpr const char* CanvasSelector = "#canvas";
    // glGetError keeps one flag per kind of error; a handful covers them all.
    static constexpr int MaxQueuedErrors = 16;
    // Frame time of the very first step, and after a pause (the time spent away
    // is not game time).
    static constexpr float FirstDelta = 1.0f / 60.0f;
    static constexpr std::size_t FrameSamples = 240;
    // A still page wakes this often to step and look (the desktop: 100 ms); a
    // browser's wake costs more than the frame, and the player's input wakes
    // the page at once anyway.
    static constexpr int RestIntervalMs = 200;

    WebHost();
    ~WebHost();

    // False when the browser has no WebGL (the page then says so).
    bool Start();
    // Composes the game and starts the renderer on the canvas's context;
    // false with a message when the renderer cannot run there.
    bool StartGame(std::string& error);
    // Hands the frame loop to the browser; does not return.
    void Run();

    // One animation frame: measure, maybe step, draw. The parts it calls that
    // are not needed in every frame, or are big, are kept functions of their
    // own ([[gnu::noinline]] where they are declared, and see the web build's
    // one-caller inlining): the browser compiles a function whole the first
    // time it runs, and with all of them inlined this was the page's biggest
    // function (37 KB), compiled before the first frame.
    void Frame();
    // The page shows (true) or hides the "turn your phone" hint.
    void SetCovered(bool covered);
    // The host's and the game's state as one JSON object (the debug hook).
    const std::string& DebugJson();
    // The debug hook's fatal blow to the hero (end-to-end tests of saving).
    void DebugEndRun();
    // Measuring: takes the game to a still screen (ScreenHold) and leaves it
    // there; an unknown name is refused with a message.
    void Hold(const std::string& screen);
    // The debug hook's coins banked at once (end-to-end tests of two tabs saving).
    void DebugBankCoins(int coins);

private:
    static int OnVisibility(int eventType, const struct EmscriptenVisibilityChangeEvent* event, void* user);
    static int OnFocus(int eventType, const struct EmscriptenFocusEvent* event, void* user);
    // The pause state changed: release or take back the input, tell the page.
    void AttentionChanged(bool wentAway);
    void TellPage();
    // The player is back: resume stepping (a run still waits on its panel).
    void Wake();
    // Takes the page's safe area (a notch, rounded corners) to the UI, and
    // tells the page when a run starts or stops being played (its wake lock).
    void FollowPage();
    // The renderer on the current context; null with a message if it cannot start.
    std::unique_ptr<FrameRenderer> MakeRenderer(std::string& error);
    // The canvas lost or got back its context since the last frame; lost for
    // too long, the game pauses and the page offers a reload.
    [[gnu::noinline]] void FollowContext();
    void RecordFrameTime(double milliseconds);
    // A still screen: the frame loop stops until the player's input, a change
    // of the page or GameSession::RestIntervalMs wakes it (the page does that).
    [[gnu::noinline]] void RestIfStill();

    WebCanvas canvas{CanvasSelector};
    WebInput input{CanvasSelector};
    WebPause pause;
    WebContextWatch contextWatch;
    std::shared_ptr<WebAudioOutput> audio;
    std::unique_ptr<WebPreferences> preferences;
    GlApi gl;
    std::unique_ptr<GlRenderer> pendingRenderer;  // compiling its shaders until MakeRenderer
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<GameSession> session;
    WebRuns runs;  // records the session, shares and plays runs (declared after it: goes first)
    WebRunKeeping keeping;  // the run in progress, kept in the browser
    InputSnapshot snapshot;
    WebClipMaker clipMaker;

    double lastFrameTime = -1.0;
    bool freshClock = true;
    bool announcedFirstFrame = false;
    bool overlayShown = false;
    bool toldPlaying = false;
    ScreenInsets safeArea;
    int contextsRestored = 0;
    unsigned long long frames = 0;

    std::array<double, FrameSamples> frameTimes{};
    std::size_t frameTimeCount = 0;
    std::size_t frameTimeNext = 0;
    double lastFrameMs = 0.0;

    std::string debugJson;
    std::optional<ScreenHold> hold;
    unsigned long long rests = 0;
    double startMarks[6] = {};  // see DebugJson's "startMs"
};
