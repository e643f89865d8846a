#include "platform/hosts/desktop/DesktopHost.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/compose/GameSession.h"
#include "platform/hosts/desktop/DesktopComposer.h"
#include "platform/gl/GlRenderer.h"
#include "platform/hosts/desktop/DesktopFiles.h"
#include "platform/hosts/desktop/DesktopIdentity.h"
#include "platform/hosts/desktop/DesktopScreenshot.h"
#include "platform/hosts/desktop/DisplayCheck.h"
#include "platform/hosts/desktop/GlDriverWarmup.h"
#include "platform/hosts/desktop/SdlAudioDevice.h"
#include "platform/hosts/desktop/SdlRumble.h"
#include "platform/core/Vibration.h"
#include "platform/text/FontLibrary.h"
#include "platform/core/Terminal.h"

namespace {

constexpr const char* WindowTitle = "Mossglade";
// While minimised nothing is drawn; wake up this often to look for events.
constexpr int MinimisedWaitMs = 100;

}  // namespace

DesktopHost::DesktopHost(DesktopOptions opts, TimePoint start)
    : options(std::move(opts)), automation(options, start) {}

DesktopHost::~DesktopHost() {
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    const Clock::time_point start = Clock::now();
    // A failed save had its last try at the end of Run; the window goes at
    // once, before the slower teardown.
    if (window != nullptr) SDL_HideWindow(window);
    const double hidden = since(start);
    // The scene's behaviours may hold sounds and sprites; they go first with
    // the session (and its renderer's GL objects, the context still current),
    // then the device, the context, the window.
    runs.Close();
    session.reset();
    pendingRenderer.reset();
    const double game = since(start);
    // Closing the sound device waits for its thread and the sound server (30
    // to 50 ms, most of the exit). Paused, it never calls the mixer again,
    // and the process's end closes it as it closes everything else.
    if (audioDevice != nullptr) {
        audioDevice->SetPaused(true);
        static_cast<void>(audioDevice.release());
    }
    const double sound = since(start);
    Vibration::SetCurrent(nullptr);  // the rumble reads the input's controller
    Preferences::SetCurrent(nullptr);
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    const double gl = since(start);
    // Everything but the sound (left open above, which SDL_Quit would close).
    if (sdlReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (options.stats && lastFrame != Clock::time_point{}) {
        std::fprintf(stderr,
                     "exit: %.1f ms after the last frame (the pacer and stats %.1f, window hidden %.1f, game %.1f, "
                     "audio device %.1f, GL and window %.1f, SDL %.1f)\n",
                     std::chrono::duration<double, std::milli>(Clock::now() - lastFrame).count(),
                     std::chrono::duration<double, std::milli>(start - lastFrame).count(), hidden, game - hidden,
                     sound - game, gl - sound, since(start) - gl);
    }
}

bool DesktopHost::TryContext(GlDialect dialect) {
    SDL_GL_ResetAttributes();
    if (dialect == GlDialect::Es2) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, flags);
    if (window != nullptr) context = SDL_GL_CreateContext(window);
    std::string error;
    if (context != nullptr && SDL_GL_MakeCurrent(window, context) == 0 &&
        gl.Load(reinterpret_cast<GlApi::ProcLoader>(&SDL_GL_GetProcAddress), dialect, error)) {
        pendingRenderer = std::make_unique<GlRenderer>();
        if (pendingRenderer->Init(gl, error)) return true;
        pendingRenderer.reset();
    }
    Terminal::Say(std::string("no ") + (dialect == GlDialect::Es2 ? "OpenGL ES 2" : "OpenGL 2.1") +
                  " context: " + (error.empty() ? SDL_GetError() : error.c_str()));
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    // The GL library SDL picked (EGL or GLX) depends on the profile asked for.
    SDL_GL_UnloadLibrary();
    return false;
}

bool DesktopHost::StartSdl() {
    // Touches are touches, never a second mouse; the mouse is never a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (std::string noDisplay = StartVideo(); !noDisplay.empty()) {
        std::cerr << noDisplay << "\n";
        return false;
    }
    sdlReady = true;
    return true;
}

DesktopGameFiles DesktopHost::GameFiles() {
    // Found here, on the main thread: SDL is asked where the folders are.
    dataFolder = DesktopFiles::DataFolder(options);
    DesktopGameFiles files;
    files.fontDir = options.fontDir;
    files.dataFolder = dataFolder;
    files.soundsFolder = DesktopFiles::SoundsFolder(options);
    files.stats = options.stats;
    files.seed = options.seed;
    return files;
}

bool DesktopHost::OpenWindow() {
    // MOSSGLADE_GL=desktop skips ES and goes straight to the GL 2.1 fallback
    // (for trying that path on machines that have both).
    const char* forced = SDL_getenv("MOSSGLADE_GL");
    // The driver is never started on two threads at once.
    if (warmup != nullptr) warmup->Wait();
    automation.Note(DesktopAutomation::Mark::DriverReady);
    bool desktopOnly = forced != nullptr && SDL_strcmp(forced, "desktop") == 0;
    if ((desktopOnly || !TryContext(GlDialect::Es2)) && !TryContext(GlDialect::Desktop21)) {
        Terminal::Say("cannot open a window with OpenGL ES 2 or OpenGL 2.1");
        return false;
    }
    // The game reads keys, never typed text: SDL starts with text input on,
    // which on some desktops pops an input-method window up over the game
    // when the player presses W.
    SDL_StopTextInput();
    // Vsync paces the loop; adaptive first, then plain. Without either the
    // loop still runs, just faster than the screen.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    pacer.Follow(window);
    UpdateGeometry();
    return true;
}

void DesktopHost::OpenSession(DesktopGame game) {
    fonts = std::move(game.fonts);
    preferences = std::move(game.preferences);
    session = std::move(game.session);
    UpdateGeometry();
    session->SetRenderer(std::move(pendingRenderer));
    keeping.Open(*session, dataFolder);
    runs.Open(session, game.clips, fonts, dataFolder, options.replayPath,
              [this](bool before) { before ? keeping.Close() : keeping.Open(*session, dataFolder); });
    automation.Note(DesktopAutomation::Mark::SessionReady);
}

void DesktopHost::OpenDevices() {
    warmup.reset();  // the game's context holds the driver now
    DesktopIdentity::SetWindowIcon(window);  // the menu entry's picture, off the first frame's path
    // No device is silence: the wrapper says so and leaves the default output.
    audioDevice = std::make_unique<SdlAudioDevice>();
    Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) audioDevice->SetPaused(true);
    // A pad that can rumble is the motor for the hurt pulse (under the Vibration setting).
    Vibration::SetCurrent(std::make_shared<SdlRumble>(input));
    // Pads already plugged in arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Terminal::Say(std::string("no game controller support (") + SDL_GetError() + "); keyboard, mouse and touch still work");
}

void DesktopHost::Suspend() {
    if (session == nullptr || session->PausedFor(PauseReason::FocusLost)) return;
    if (runs.Watching()) return runs.Away();  // the replay waits; the player's game is not touched
    // Everything held lets go; the session hands that to the game in one step
    // of zero length (the joystick lets go) without moving anything.
    input.ReleaseAll();
    InputSnapshot released;
    input.BuildSnapshot(released);
    session->Pause(PauseReason::FocusLost, released);
}

void DesktopHost::HandleEvent(const SDL_Event& e) {
    if (!runs.Watching()) keeping.Notice(e);  // written before the window goes, or the focus
    if (e.type == SDL_QUIT) {
        quit = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        HandleWindowEvent(e.window);
        return;
    }
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_F11 || (key == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0)) {
            ToggleFullscreen();
            return;
        }
        if (key == SDLK_F12) {
            screenshotRequested = true;
            return;
        }
    }
    if (session->PausedFor(PauseReason::FocusLost)) {
        // A pad plugged in or pulled out during the pause is still noticed.
        if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) input.HandleEvent(e);
        // A press brings the player back (no window manager may say so); a
        // run waits on its pause panel, so the press goes on to the game.
        Uint32 flags = SDL_GetWindowFlags(window);
        bool visible = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        if (!visible || !SdlInput::IsWakeGesture(e)) return;
        session->Resume(PauseReason::FocusLost);
    }
    input.HandleEvent(e);
}

void DesktopHost::FollowAttention() {
    if (audioDevice == nullptr) return;
    // Hidden, minimised or left for another window: the game is silent until the player is back.
    const bool minimised = (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    audioDevice->SetPaused(minimised || (session != nullptr && session->PausedFor(PauseReason::FocusLost)));
    audioDevice->Settle();
}

void DesktopHost::StepFrame(float realSeconds) {
    // A save that met another copy's lock goes again here, never waiting.
    preferences->RetryFailedSave(false);
    if (session->PausedFor(PauseReason::FocusLost)) return;
    InputSnapshot snapshot;
    input.BuildSnapshot(snapshot);
    runs.Step(realSeconds, snapshot, options.fixedStep);  // the player's session, or a replay
    if (!runs.Watching()) keeping.AfterFrame(options.fixedStep > 0.0f ? options.fixedStep : realSeconds);
}

int DesktopHost::Run() {
    if (!automation.ResolveKeys() || !automation.CheckOutputs()) return 2;
    // The GL driver starts loading at once, beside SDL's own start (GlDriverWarmup.h).
    warmup = std::make_unique<GlDriverWarmup>();
    if (!StartSdl()) return 1;
    automation.Note(DesktopAutomation::Mark::VideoReady);
    // The font, the progress, the clips and the scene are made on a thread of
    // their own while SDL opens the window and the GL context here.
    DesktopComposer composer([this, files = GameFiles()] {
        return ComposeDesktopGame(files, [this](int step) {
            using Mark = DesktopAutomation::Mark;
            automation.Note(step == 0 ? Mark::FontsReady : step == 1 ? Mark::ClipsReady : Mark::Composed);
        });
    });
    if (!OpenWindow()) return 1;
    automation.Note(DesktopAutomation::Mark::WindowReady);
    std::string failure;
    DesktopGame game = composer.Take(failure);
    automation.Note(DesktopAutomation::Mark::Taken);
    if (!failure.empty()) {
        Terminal::Say("could not make the game: " + failure);
        return 1;
    }
    OpenSession(std::move(game));

    auto last = std::chrono::steady_clock::now();
    while (!quit) {
        Uint32 flags = SDL_GetWindowFlags(window);
        if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, MinimisedWaitMs)) HandleEvent(e);
            FollowAttention();
            last = std::chrono::steady_clock::now();
            continue;
        }
        automation.Inject(frame, window, *session, geometry);
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        if (quit) break;
        FollowAttention();
        UpdateGeometry();

        automation.Hold(*session);
        auto now = std::chrono::steady_clock::now();
        StepFrame(std::chrono::duration<float>(now - last).count());
        last = now;

        // A still picture is not drawn again (nothing new is presented), except
        // when the back buffer is about to be read back.
        if (screenshotRequested || automation.WantsPixels(frame)) runs.Shown().RequestRedraw();
        const bool drew = runs.Shown().Render(geometry.drawableWidth, geometry.drawableHeight);
        if (frame == 0) automation.Note(DesktopAutomation::Mark::FirstRender);
        automation.AfterRender(frame, runs.Shown(), geometry);
        if (screenshotRequested) {
            screenshotRequested = false;
            SaveScreenshot(runs.Shown(), geometry.drawableWidth, geometry.drawableHeight, NextScreenshotPath(dataFolder));
        }
        if (drew) SDL_GL_SwapWindow(window);
        lastFrame = std::chrono::steady_clock::now();
        // The last frame of a scripted run does not wait out its refresh.
        if (automation.AfterPresent(frame, runs.Shown())) quit = true;
        // One frame a refresh of the screen, fewer on a still one (the player's
        // input wakes it at once); scripted runs go as fast as they can.
        const double rest = runs.Shown().Resting() ? GameSession::RestIntervalMs : 0.0;
        if (SDL_Event woke; !quit && options.fixedStep <= 0.0f && pacer.Wait(now, woke, rest)) HandleEvent(woke);
        if (frame == 0) {
            automation.Note(DesktopAutomation::Mark::FirstFrame);
            // The title screen makes no sound and takes no pad, so the audio
            // device (tens of milliseconds with some sound servers) and the
            // controllers open after the player already sees the game.
            OpenDevices();
            automation.Note(DesktopAutomation::Mark::DevicesReady);
        }
        ++frame;
    }
    keeping.Close();
    // The last chance for a save that failed for a passing reason.
    preferences->RetryFailedSave(true);
    if (options.stats) automation.PrintStats(gl, *session, fonts.get());
    return automation.OutputsWritten() ? 0 : 1;
}
