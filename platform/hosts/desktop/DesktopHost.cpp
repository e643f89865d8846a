#include "platform/hosts/desktop/DesktopHost.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "platform/audio/AudioOutput.h"
#include "platform/core/Random.h"
#include "platform/input/FrameSteps.h"
#include "platform/hosts/desktop/SceneDump.h"
#include "platform/hosts/desktop/SdlAudioDevice.h"
#include "platform/render/Camera.h"
#include "platform/render/PngWriter.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

constexpr const char* WindowTitle = "Mossglade";
constexpr const char* PreferencesFileName = "progress.prefs";
// While minimised nothing is drawn; wake up this often to look for events.
constexpr int MinimisedWaitMs = 100;
// Faster than any screen the game is shown on (240 Hz ones included).
constexpr double MaxFramesPerSecond = 250.0;
constexpr double MinFrameMs = 1000.0 / MaxFramesPerSecond;

double MillisecondsSince(DesktopHost::TimePoint start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::filesystem::path BaseFolder() {
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::filesystem::current_path();
    std::filesystem::path p(base);
    SDL_free(base);
    return p;
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions opts, TimePoint start) : options(std::move(opts)), processStart(start) {}

DesktopHost::~DesktopHost() {
    // The scene's behaviours may hold sounds and sprites; they go first, then
    // the device, the renderer's GL objects with their context, the window.
    scene.reset();
    audioDevice.reset();
    Preferences::SetCurrent(nullptr);
    renderer.reset();
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (sdlReady) SDL_Quit();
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
        renderer = std::make_unique<GlRenderer>();
        if (renderer->Init(gl, error)) return true;
        renderer.reset();
    }
    std::cerr << "mossglade: no " << (dialect == GlDialect::Es2 ? "OpenGL ES 2" : "OpenGL 2.1") << " context: "
              << (error.empty() ? SDL_GetError() : error.c_str()) << "\n";
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    // The GL library SDL picked (EGL or GLX) depends on the profile asked for.
    SDL_GL_UnloadLibrary();
    return false;
}

bool DesktopHost::OpenWindow() {
    // Touches are touches, never a second mouse; the mouse is never a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "mossglade: cannot start the video system: " << SDL_GetError() << "\n";
        return false;
    }
    sdlReady = true;

    // MOSSGLADE_GL=desktop skips ES and goes straight to the GL 2.1 fallback
    // (for trying that path on machines that have both).
    const char* forced = SDL_getenv("MOSSGLADE_GL");
    bool desktopOnly = forced != nullptr && SDL_strcmp(forced, "desktop") == 0;
    if ((desktopOnly || !TryContext(GlDialect::Es2)) && !TryContext(GlDialect::Desktop21)) {
        std::cerr << "mossglade: cannot open a window with OpenGL ES 2 or OpenGL 2.1\n";
        return false;
    }
    // The game reads keys, never typed text: SDL starts with text input on,
    // which on some desktops pops an input-method window up over the game
    // when the player presses W.
    SDL_StopTextInput();
    // Vsync paces the loop; adaptive first, then plain. Without either the
    // loop still runs, just faster than the screen.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    UpdateGeometry();
    return true;
}

void DesktopHost::LoadFonts() {
    fonts = options.fontDir.empty() ? FontLibrary::FromSystem(std::cerr)
                                    : FontLibrary::FromFolders({options.fontDir}, std::cerr);
    FontLibrary::SetDefault(fonts);
}

void DesktopHost::OpenPreferences() {
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        dataFolder = options.dataDir;
    } else if (char* pref = SDL_GetPrefPath("", "mossglade")) {
        dataFolder = pref;
        SDL_free(pref);
    }
    if (dataFolder.empty()) {
        std::cerr << "mossglade: no folder for saved progress (" << SDL_GetError()
                  << "); this session's progress will not be kept\n";
        return;
    }
    preferences = std::make_unique<FilePreferences>(dataFolder / PreferencesFileName);
    if (!preferences->LastMessage().empty()) std::cerr << "mossglade: " << preferences->LastMessage() << "\n";
    Preferences::SetCurrent(preferences.get());
}

void DesktopHost::LoadClips() {
    std::filesystem::path folder =
        options.soundsDir.empty() ? BaseFolder() / "assets" / "sounds" : std::filesystem::path(options.soundsDir);
    std::vector<std::string> problems;
    clips = SoundClips::LoadFolder(folder.string(), &problems);
    for (const std::string& problem : problems) std::cerr << "mossglade: " << problem << "\n";
}

void DesktopHost::OpenDevices() {
    // No device is silence: the wrapper says so and leaves the default output.
    audioDevice = std::make_unique<SdlAudioDevice>();
    Uint32 flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) audioDevice->SetPaused(true);
    // Pads already plugged in arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::cerr << "mossglade: no game controller support (" << SDL_GetError() << "); keyboard, mouse and touch still work\n";
}

void DesktopHost::UpdateGeometry() {
    if (window == nullptr) return;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    drawableWidth = std::max(drawableWidth, 1);
    drawableHeight = std::max(drawableHeight, 1);
    input.SetGeometry(windowWidth, windowHeight, drawableWidth, drawableHeight);
}

void DesktopHost::Suspend() {
    if (suspended) return;
    suspended = true;
    input.ReleaseAll();
    if (scene != nullptr) {
        // One step of zero length hands the release to the game (the joystick
        // lets go) without moving anything.
        InputSnapshot snapshot;
        input.BuildSnapshot(snapshot);
        scene->SetInput(snapshot);
        scene->Step(0.0f);
    }
}

void DesktopHost::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            if (audioDevice != nullptr) audioDevice->SetPaused(true);
            Suspend();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Suspend();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            if (audioDevice != nullptr) audioDevice->SetPaused(false);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            UpdateGeometry();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit = true;
            break;
        default:
            break;
    }
}

void DesktopHost::HandleEvent(const SDL_Event& e) {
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
    if (suspended) {
        // A pad plugged in or pulled out during the pause is still noticed.
        if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) input.HandleEvent(e);
        // The press that wakes the game is the player saying "go on", not a
        // move: it is not handed to the game.
        Uint32 flags = SDL_GetWindowFlags(window);
        bool visible = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
        if (visible && SdlInput::IsWakeGesture(e)) suspended = false;
        return;
    }
    input.HandleEvent(e);
}

void DesktopHost::ToggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::cerr << "mossglade: cannot change fullscreen: " << SDL_GetError() << "\n";
    UpdateGeometry();
}

bool DesktopHost::ResolveKeys() {
    keyCodes.clear();
    for (const DesktopOptions::KeyHold& hold : options.keys) {
        SDL_Scancode code = SDL_GetScancodeFromName(hold.key.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            std::cerr << "mossglade: --keys: no key named \"" << hold.key << "\" (SDL key names: w, Left, Space, F11...)\n";
            return false;
        }
        keyCodes.push_back(code);
    }
    return true;
}

void DesktopHost::InjectScripted(std::int64_t f) {
    Uint32 id = SDL_GetWindowID(window);
    for (std::size_t i = 0; i < options.keys.size(); ++i) {
        const DesktopOptions::KeyHold& hold = options.keys[i];
        if (hold.down != f && hold.up != f) continue;
        SDL_Event e{};
        e.type = hold.down == f ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = hold.down == f ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = keyCodes[i];
        e.key.keysym.sym = SDL_GetKeyFromScancode(keyCodes[i]);
        SDL_PushEvent(&e);
    }
    for (DesktopOptions::Click& c : options.clicks) {
        if (c.frame != f && c.release != f) continue;
        if (!c.label.empty() && c.frame == f && !FindLabel(c)) {
            std::cerr << "mossglade: --click-text: no visible label \"" << c.label << "\" at frame " << f << "\n";
            c.label.clear();
            c.x = c.y = -1.0f;  // clicks nothing
        }
        int x = static_cast<int>(c.percent ? c.x / 100.0f * static_cast<float>(windowWidth) : c.x);
        int y = static_cast<int>(c.percent ? c.y / 100.0f * static_cast<float>(windowHeight) : c.y);
        SDL_Event e{};
        if (c.frame == f) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.x = x;
            e.motion.y = y;
            SDL_PushEvent(&e);
            e = SDL_Event{};
        }
        e.type = c.frame == f ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = c.frame == f ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    if (f >= 1 && f <= options.resizeStorm) {
        // Tiny, huge, thin and wide, different every frame, and back at the end.
        static constexpr int sizes[][2] = {{1, 1}, {3000, 2000}, {1, 700}, {900, 1}, {640, 360}, {17, 4000}, {2400, 1080}};
        const auto& s = sizes[static_cast<std::size_t>(f) % std::size(sizes)];
        if (f == options.resizeStorm)
            SDL_SetWindowSize(window, options.width, options.height);
        else
            SDL_SetWindowSize(window, s[0], s[1]);
    }
    for (std::int64_t b : options.blurs) {
        if (b != f && b + 1 != f) continue;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = b == f ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
    }
}

bool DesktopHost::FindLabel(DesktopOptions::Click& click) const {
    const Text* found = nullptr;
    scene->ForEachBehaviour<Text>([&](const Text& t) {
        if (found == nullptr && t.text == click.label && t.IsActiveAndEnabled() && t.GetWidget() != nullptr) found = &t;
    });
    if (found == nullptr) return false;
    // The label's centre in drawable pixels from the bottom-left, as window
    // coordinates from the top-left.
    Vec2 c = found->GetWidget()->Rect().Center();
    float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
    float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
    click.percent = false;
    click.x = c.x / sx;
    click.y = static_cast<float>(windowHeight) - c.y / sy;
    return true;
}

void DesktopHost::RenderFrame() {
    auto start = std::chrono::steady_clock::now();
    sceneFrame.Build(*scene, game.camera.Get(), game.uiRoot.Get(), drawableWidth, drawableHeight, suspended, fonts.get());
    double buildMs = MillisecondsSince(start);
    renderer->Render(sceneFrame.List(), drawableWidth, drawableHeight);
    double ms = MillisecondsSince(start);
    if (renderedFrames == 0) {
        firstBuildMs = buildMs;
        firstSubmitMs = ms - buildMs;
    }
    renderCpuTotalMs += ms;
    renderCpuMaxMs = std::max(renderCpuMaxMs, ms);
    drawCallsMax = std::max(drawCallsMax, renderer->LastDrawCalls());
    ++renderedFrames;
}

bool DesktopHost::SaveScreenshot(const std::string& path) {
    std::vector<std::uint8_t> pixels = renderer->ReadPixels(drawableWidth, drawableHeight);
    if (!PngWriter::Write(path, drawableWidth, drawableHeight, pixels.data())) {
        std::cerr << "mossglade: could not write the screenshot " << path << "\n";
        return false;
    }
    std::cout << "Screenshot saved to " << path << "\n";
    return true;
}

std::string DesktopHost::NextScreenshotPath() {
    std::filesystem::path folder = dataFolder.empty() ? std::filesystem::current_path() : dataFolder;
    std::time_t now = std::time(nullptr);
    char stamp[32] = "screenshot";
    if (std::tm* t = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "screenshot-%Y%m%d-%H%M%S", t);
    std::filesystem::path p = folder / (std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(p); ++n) p = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    return p.string();
}

void DesktopHost::AfterPresent(std::int64_t f) {
    bool last = options.frames > 0 && f + 1 >= options.frames;
    if (options.dumpScene && (options.dumpScene->frame == f || (options.dumpScene->frame < 0 && last))) {
        std::ofstream out(options.dumpScene->path);
        DumpScene(*scene, out);
        if (!out) std::cerr << "mossglade: could not write the scene dump " << options.dumpScene->path << "\n";
    }
    if (last) quit = true;
}

void DesktopHost::PrintStats() {
    std::printf("GL: %s\n", reinterpret_cast<const char*>(gl.GetString(GL_VERSION)));
    std::printf("first frame presented after %.1f ms (window and GL %.1f, fonts %.1f, saves and sound clips %.1f, "
                "scene %.1f, first frame built and submitted %.1f: step %.1f, draw list %.1f, GL submit %.1f; "
                "present %.1f)\n",
                firstFrameMs, windowReadyMs, fontsReadyMs - windowReadyMs, audioReadyMs - fontsReadyMs,
                composedMs - audioReadyMs, firstRenderMs - composedMs,
                firstRenderMs - composedMs - firstBuildMs - firstSubmitMs, firstBuildMs, firstSubmitMs,
                firstFrameMs - firstRenderMs);
    std::printf("audio device and game controllers opened after it, %.1f ms\n", devicesReadyMs - firstFrameMs);
    std::printf("texture pages: %zu sprite page(s) of %dx%d holding %zu pictures, %zu glyph page(s) holding %zu glyphs",
                sceneFrame.Packer().PageCount(), TexturePacker::PageWidth, TexturePacker::PageHeight,
                sceneFrame.Packer().PackedCount(), fonts != nullptr ? fonts->Atlas().Pages().size() : 0u,
                fonts != nullptr ? fonts->Atlas().GlyphCount() : 0u);
    if (fonts != nullptr && !fonts->Atlas().Pages().empty()) {
        // How high the glyphs reach on the last page: what a smaller page would have to hold.
        const Texture& page = *fonts->Atlas().Pages().back();
        int top = 0;
        for (int y = page.Height() - 1; y >= 0 && top == 0; --y)
            for (int x = 0; x < page.Width(); ++x)
                if (page.GetPixel(x, y).a != 0.0f) {
                    top = y + 1;
                    break;
                }
        std::printf(" (the last one %dx%d, used up to row %d)", page.Width(), page.Height(), top);
    }
    std::printf("\n");
    if (renderedFrames > 0)
        std::printf("renderer CPU per frame: mean %.3f ms, max %.3f ms; draw calls max %d; frames %lld\n",
                    renderCpuTotalMs / static_cast<double>(renderedFrames), renderCpuMaxMs, drawCallsMax,
                    static_cast<long long>(renderedFrames));
#if defined(__unix__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
#endif
}

int DesktopHost::Run() {
    if (!ResolveKeys()) return 2;
    if (!OpenWindow()) return 1;
    windowReadyMs = MillisecondsSince(processStart);
    LoadFonts();
    fontsReadyMs = MillisecondsSince(processStart);
    OpenPreferences();
    LoadClips();
    audioReadyMs = MillisecondsSince(processStart);
    if (options.seed) {
        Random::InitState(*options.seed);
        Rng::SeedDefaults(*options.seed);
    }
    scene = std::make_unique<Scene>();
    game = ComposeGame(*scene, clips);
    composedMs = MillisecondsSince(processStart);

    auto last = std::chrono::steady_clock::now();
    while (!quit) {
        Uint32 flags = SDL_GetWindowFlags(window);
        if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, MinimisedWaitMs)) HandleEvent(e);
            last = std::chrono::steady_clock::now();
            continue;
        }
        InjectScripted(frame);
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        if (quit) break;
        UpdateGeometry();

        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!suspended) {
            InputSnapshot snapshot;
            input.BuildSnapshot(snapshot);
            // A scripted run steps exactly as asked; real time is cut into
            // steps short enough that nothing jumps through anything.
            FrameSteps::Plan plan = options.fixedStep > 0.0f ? FrameSteps::Plan{1, options.fixedStep} : FrameSteps::For(dt);
            FrameSteps::Play(plan, snapshot, [this](float seconds, const InputSnapshot& frameInput) {
                scene->SetInput(frameInput);
                scene->Step(seconds);
            });
        }

        RenderFrame();
        if (frame == 0) firstRenderMs = MillisecondsSince(processStart);
        for (const DesktopOptions::Shot& shot : options.screenshots) {
            bool due = shot.frame == frame || (shot.frame < 0 && options.frames > 0 && frame + 1 == options.frames);
            if (due) SaveScreenshot(shot.path);
        }
        if (screenshotRequested) {
            screenshotRequested = false;
            SaveScreenshot(NextScreenshotPath());
        }
        SDL_GL_SwapWindow(window);
        // Without vsync (switched off in the driver, or a virtual display)
        // the loop would spin as fast as the CPU allows, for frames nobody
        // sees; a short sleep keeps it near MaxFramesPerSecond. With vsync the
        // swap has already waited longer than this.
        if (options.fixedStep <= 0.0f) {
            double spent = MillisecondsSince(now);
            if (spent < MinFrameMs) SDL_Delay(static_cast<Uint32>(MinFrameMs - spent));
        }
        if (firstFrameMs < 0.0) {
            firstFrameMs = MillisecondsSince(processStart);
            // The title screen makes no sound and takes no pad, so the audio
            // device (tens of milliseconds with some sound servers) and the
            // controllers open after the player already sees the game.
            OpenDevices();
            devicesReadyMs = MillisecondsSince(processStart);
        }
        AfterPresent(frame);
        ++frame;
    }
    if (options.stats) PrintStats();
    return 0;
}
