#pragma once
// The desktop game: an SDL2 window with an OpenGL ES 2 context (or desktop GL
// 2.1 with the same shaders when ES is missing), the scene stepped with the
// real frame time, drawn by the shared GL renderer, with sound through the SDL
// audio device and progress kept in a file under SDL's pref path.
//
// The game, its frame and the renderer are one GameSession (platform/compose);
// the host translates SDL's events for it and owns the window. The session's
// ComposeGame builds every scene object before the first frame and keeps,
// among its references, what the frame is drawn with:
// - `camera`: the world view (orthographic size, background colour, position
//   moved by CameraFollow). Absent: the frame is cleared to black and only the
//   UI is drawn;
// - `uiRoot`: the screen-space UI root drawn over the world. It lays its
//   widgets out for the drawable size in the input snapshot and dispatches the
//   pointer in its own frame step; the host only draws it. Absent: no UI;
// - the seven clips go in by cue (SoundClips::LoadFolder on the assets
//   folder beside the program); a clip that could not be read is null and
//   that cue is silent.
// The composition never calls SDL or GL, so the web host composes the same
// game through the same session.
//
// Frame: poll events -> (unless paused) input snapshot, the real frame time
// as one or more short scene steps (the session's Step) -> build the draw list
// (world, UI) -> submit -> present. Scripted runs and --stats
// are DesktopAutomation's, beside the host.
//
// Attention and pause: losing focus, being minimised or hidden silences the
// sound (faded out, then the device stops) and pauses the session (PauseReason::FocusLost: the scene is not stepped) and releases held
// input, delivered in one zero-length step so the joystick sees its finger or
// mouse end; a run in play pauses itself on its pause panel. The window comes
// back with the focus-gained event or the first click, tap or key (which then
// goes on to the game: to "Resume" on the panel, or to the title or draft,
// where nothing was running). Pausing is driven by the focus-lost event, never
// by the lack of focus: under Xvfb with no window manager a window may never be
// told it has focus, and the game must still run there.
//
// MOSSGLADE_GL=desktop in the environment skips ES and takes the GL 2.1
// fallback, to try that path on a machine that has both.
//
// Keys of the window itself: F11 or Alt+Enter toggles desktop fullscreen, F12
// saves a screenshot into the pref folder.
//
// The run in progress is kept beside the progress (DesktopRunKeeping): after
// every frame, and at once on every event that may mean the player is gone.
//
// Start-up: SDL's video, with the GL driver loaded beside it (GlDriverWarmup);
// then, at the same time, the window and GL here and
// the font, saved progress, sound clips and the scene on a thread of their
// own (DesktopComposer); the first frame presented; only then the audio device
// and the game controllers, which the title screen does not need.
//
// Nothing here is fatal except having no window or GL context at all: no audio
// device is silence, a missing clip silences its cue, a missing font falls
// back to the built-in face, an unusable data folder keeps progress in memory
// for the session. Each says so once on stderr.

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/storage/FilePreferences.h"
#include "platform/gl/GlApi.h"
#include "platform/hosts/desktop/DesktopAutomation.h"
#include "platform/hosts/desktop/DesktopComposer.h"
#include "platform/hosts/desktop/DesktopOptions.h"
#include "platform/hosts/desktop/DesktopRunKeeping.h"
#include "platform/hosts/desktop/DesktopRuns.h"
#include "platform/hosts/desktop/FramePacer.h"
#include "platform/hosts/desktop/SdlInput.h"

class FontLibrary;
class GlDriverWarmup;
class GlRenderer;
class GameSession;
class SdlAudioDevice;

class DesktopHost {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    DesktopHost(DesktopOptions options, TimePoint processStart);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Runs until the window closes or --frames is reached; the process's exit
    // code (0, or 1 when the window or GL could not be made).
    int Run();

private:
    bool StartSdl();
    DesktopGameFiles GameFiles();
    bool OpenWindow();
    bool TryContext(GlDialect dialect);
    void OpenSession(DesktopGame game);
    void OpenDevices();
    void HandleEvent(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void Suspend();
    void FollowAttention();
    void UpdateGeometry();
    void StepFrame(float realSeconds);
    void ToggleFullscreen();

    DesktopOptions options;
    DesktopAutomation automation;
    FramePacer pacer;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlReady = false;
    std::unique_ptr<GlDriverWarmup> warmup;  // until the first frame is presented
    GlApi gl;
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<PreferencesStore> preferences;
    std::filesystem::path dataFolder;
    std::unique_ptr<SdlAudioDevice> audioDevice;
    std::unique_ptr<GlRenderer> pendingRenderer;  // made with the context, handed to the session
    std::unique_ptr<GameSession> session;
    DesktopRunKeeping keeping;  // after the session: it goes first
    DesktopRuns runs;  // records the session, saves and plays runs (declared after it: goes first)
    SdlInput input;
    WindowGeometry geometry;
    bool quit = false;
    bool screenshotRequested = false;
    std::int64_t frame = 0;
    TimePoint lastFrame{};  // the last frame presented (or found unchanged)
};
