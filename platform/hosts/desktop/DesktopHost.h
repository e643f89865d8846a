#pragma once
// The desktop game: an SDL2 window with an OpenGL ES 2 context (or desktop GL
// 2.1 with the same shaders when ES is missing), the scene stepped with the
// real frame time, drawn by the shared GL renderer, with sound through the SDL
// audio device and progress kept in a file under SDL's pref path.
//
// The game itself is one call: ComposeGame (platform/compose) builds every
// scene object before the first frame and hands back, among its references,
// what the host draws with:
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
// game through the same function.
//
// Frame: poll events -> (unless paused) input snapshot, the real frame time
// as one or more short scene steps (FrameSteps) -> build the draw list (world,
// UI, pause overlay) -> submit -> present.
//
// Attention and pause: losing focus, being minimised or hidden stops the scene
// (it is not stepped) and releases held input, delivered in one zero-length
// step so the joystick sees its finger or mouse end. When the window comes
// back a dimmed "Paused" overlay waits for a click, tap or key; that press only
// wakes the game. Pausing is driven by the focus-lost event, never by the lack
// of focus: under Xvfb with no window manager a window may never be told it has
// focus, and the game must still run there.
//
// MOSSGLADE_GL=desktop in the environment skips ES and takes the GL 2.1
// fallback, to try that path on a machine that has both.
//
// Keys of the window itself: F11 or Alt+Enter toggles desktop fullscreen, F12
// saves a screenshot into the pref folder.
//
// Start-up: window and GL, font, saved progress, sound clips, the scene, the
// first frame presented; only then the audio device and the game controllers,
// which the title screen does not need.
//
// Nothing here is fatal except having no window or GL context at all: no audio
// device is silence, a missing clip silences its cue, a missing font falls
// back to the built-in face, an unusable data folder keeps progress in memory
// for the session. Each says so once on stderr.

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/SceneFrame.h"
#include "platform/compose/GameComposition.h"
#include "platform/hosts/desktop/DesktopOptions.h"
#include "platform/hosts/desktop/SdlInput.h"

class SdlAudioDevice;
class FontLibrary;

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
    bool OpenWindow();
    bool TryContext(GlDialect dialect);
    void OpenPreferences();
    void LoadClips();
    void OpenDevices();
    void LoadFonts();
    void HandleEvent(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    void Suspend();
    void UpdateGeometry();
    bool ResolveKeys();
    void InjectScripted(std::int64_t frame);
    bool FindLabel(DesktopOptions::Click& click) const;
    void RenderFrame();
    void AfterPresent(std::int64_t frame);
    void ToggleFullscreen();
    bool SaveScreenshot(const std::string& path);
    std::string NextScreenshotPath();
    void PrintStats();

    DesktopOptions options;
    TimePoint processStart;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlReady = false;
    GlApi gl;
    std::unique_ptr<GlRenderer> renderer;
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<FilePreferences> preferences;
    std::filesystem::path dataFolder;
    std::unique_ptr<SdlAudioDevice> audioDevice;
    SoundClips clips;

    std::unique_ptr<Scene> scene;
    ComposedGame game;
    SdlInput input;
    SceneFrame sceneFrame;
    std::vector<SDL_Scancode> keyCodes;  // of options.keys, in order

    int windowWidth = 0, windowHeight = 0;
    int drawableWidth = 0, drawableHeight = 0;
    bool quit = false;
    bool suspended = false;       // not stepped: focus lost, minimised or hidden
    bool screenshotRequested = false;
    std::int64_t frame = 0;

    // --stats
    double firstFrameMs = -1.0;
    double windowReadyMs = 0.0, fontsReadyMs = 0.0, audioReadyMs = 0.0, composedMs = 0.0, firstRenderMs = 0.0;
    double firstBuildMs = 0.0, firstSubmitMs = 0.0, devicesReadyMs = 0.0;
    double renderCpuTotalMs = 0.0, renderCpuMaxMs = 0.0;
    int drawCallsMax = 0;
    std::int64_t renderedFrames = 0;
};
