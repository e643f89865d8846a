/*
 * Replays command-line instructions against a running game by frame number and reports on the run.
 * Key names are resolved and output paths checked first; after that each frame turns the due
 * instructions into SDL events, then saves due pictures and the scene dump. A failed write does
 * not stop the run but clears a flag the host can read at the end. Start-up times are collected as
 * marks and printed mostly as differences.
 */
#include "platform/hosts/desktop/DesktopAutomation.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "platform/compose/GameSession.h"
#include "platform/gl/GlApi.h"
#include "platform/hosts/desktop/DesktopScreenshot.h"
#include "platform/compose/DebugView.h"
#include "platform/image/Texture.h"
#include "platform/storage/OutputPath.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"
#include "platform/core/Terminal.h"

DesktopAutomation::DesktopAutomation(DesktopOptions& opts, TimePoint start) : options(opts), processStart(start) {}

// Must succeed before Inject runs: keyCodes is indexed there by position in options.keys, and an
// unknown name leaves it short.
bool DesktopAutomation::ResolveKeys() {
    keyCodes.clear();
    for (const DesktopOptions::KeyHold& hold : options.keys) {
        SDL_Scancode code = SDL_GetScancodeFromName(hold.key.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            Terminal::Say("--keys: no key named \"" + hold.key + "\" (SDL key names: w, Left, Space, F11...)");
            return false;
        }
        keyCodes.push_back(code);
    }
    if (!options.hold.empty()) {
        if (!ScreenHold::Known(options.hold)) {
            std::cerr << "mossglade: --hold: no screen named \"" << options.hold << "\" (" << ScreenHold::Names()
                      << ")\n";
            return false;
        }
        hold.emplace(options.hold);
    }
    return true;
}

// Goes on after a bad path, so one run reports each of them.
bool DesktopAutomation::CheckOutputs() const {
    bool ok = true;
    auto check = [&ok](const char* flag, const std::string& path) {
        if (std::string why = OutputPathProblem(path); !why.empty()) {
            Terminal::Say(std::string(flag) + ": " + why);
            ok = false;
        }
    };
    for (const DesktopOptions::Shot& shot : options.screenshots) check("--screenshot", shot.path);
    if (options.dumpScene) check("--dump-scene", options.dumpScene->path);
    return ok;
}

void DesktopAutomation::Hold(GameSession& session) {
    if (hold) hold->Drive(session);
}

// --bot: the bot's keys as real key events, so they take the player's path.
void DesktopAutomation::DriveBot(Uint32 window, const GameSession& session) {
    // Works on differences from botHeld: a direction is sent only when it changes, so left wanted
    // for ten frames gives one down event, and one up when it is dropped.
    const BotKeys want = bot.Decide(session);
    auto key = [window](SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
    };
    const std::pair<bool BotKeys::*, SDL_Scancode> held[] = {{&BotKeys::left, SDL_SCANCODE_LEFT},
                                                             {&BotKeys::right, SDL_SCANCODE_RIGHT},
                                                             {&BotKeys::up, SDL_SCANCODE_UP},
                                                             {&BotKeys::down, SDL_SCANCODE_DOWN}};
    for (const auto& [field, code] : held)
        if (want.*field != botHeld.*field) key(code, want.*field);
    // A tap: down now, up at the next frame.
    if (botHeld.confirm) key(SDL_SCANCODE_RETURN, false);
    if (botHeld.pause) key(SDL_SCANCODE_P, false);
    // Releases go before presses. If confirm is wanted on two frames running, the second frame
    // sends up and then down, which makes a fresh tap; the other order would leave the key up.
    if (want.confirm) key(SDL_SCANCODE_RETURN, true);
    if (want.pause) key(SDL_SCANCODE_P, true);
    botHeld = want;
}

void DesktopAutomation::Note(Mark mark) {
    marks[static_cast<int>(mark)] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart).count();
}

// Sends bot keys, scripted keys, clicks, resizes and focus changes, in that order. Frames are
// matched exactly, so each frame number should be passed once: a repeat sends its events again and
// a skipped one loses them.
void DesktopAutomation::Inject(std::int64_t f, SDL_Window* window, const GameSession& session,
                               const WindowGeometry& geometry) {
    Uint32 id = SDL_GetWindowID(window);
    if (options.bot) DriveBot(id, session);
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
        // The label is looked up only on the press frame. FindLabel stores the position in the
        // click itself, so a later release lands at the same spot even if the label has moved or
        // gone by then.
        if (!c.label.empty() && c.frame == f && !FindLabel(c, session, geometry)) {
            Terminal::Say("--click-text: no visible label \"" + c.label + "\" at frame " + std::to_string(f));
            c.label.clear();
            c.x = c.y = -1.0f;  // clicks nothing
        }
        // Percentages are of the window, so 50 in a 1280-wide window gives 640; other values are
        // already window coordinates. The cast drops the fraction.
        int x = static_cast<int>(c.percent ? c.x / 100.0f * static_cast<float>(geometry.windowWidth) : c.x);
        int y = static_cast<int>(c.percent ? c.y / 100.0f * static_cast<float>(geometry.windowHeight) : c.y);
        SDL_Event e{};
        // The pointer is moved before the button goes down, as with a real mouse. SDL_Event is a
        // union, so it is cleared before the button fields are filled in over the motion ones.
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
        // With seven sizes, frame 1 takes entry 1 (3000 by 2000) and frame 7 wraps to entry 0 (1
        // by 1). The last storm frame ignores the pick and restores the configured size.
        const auto& s = sizes[static_cast<std::size_t>(f) % std::size(sizes)];
        if (f == options.resizeStorm)
            SDL_SetWindowSize(window, options.width, options.height);
        else
            SDL_SetWindowSize(window, s[0], s[1]);
    }
    for (std::int64_t b : options.blurs) {
        // A blur at frame 10 sends focus lost in frame 10 and focus gained in frame 11. Only the
        // events are made; the window's real focus is untouched.
        if (b != f && b + 1 != f) continue;
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = b == f ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
    }
}

// Takes the first active Text with a widget whose string equals the label exactly. The callback
// cannot end the visit, so its null test keeps later matches from replacing the first.
bool DesktopAutomation::FindLabel(DesktopOptions::Click& click, const GameSession& session,
                                  const WindowGeometry& geometry) const {
    const Text* found = nullptr;
    session.GetScene().ForEachBehaviour<Text>([&](const Text& t) {
        if (found == nullptr && t.text == click.label && t.IsActiveAndEnabled() && t.GetWidget() != nullptr) found = &t;
    });
    if (found == nullptr) return false;
    // The label's centre in drawable pixels from the bottom-left, as window
    // coordinates from the top-left.
    Vec2 c = found->GetWidget()->Rect().Center();
    // Drawable pixels per window unit, above 1 on a high-density display. With a 2560 by 1440
    // drawable in a 1280 by 720 window, a centre at (800, 200) becomes x 400 and y 720 - 100 =
    // 620. The window sizes must not be zero.
    float sx = static_cast<float>(geometry.drawableWidth) / static_cast<float>(geometry.windowWidth);
    float sy = static_cast<float>(geometry.drawableHeight) / static_cast<float>(geometry.windowHeight);
    click.percent = false;
    click.x = c.x / sx;
    click.y = static_cast<float>(geometry.windowHeight) - c.y / sy;
    return true;
}

// A negative frame stands for the last one and needs --frames: with 300 frames it is due at frame
// 299, counting from 0. Without a limit it is never due.
bool DesktopAutomation::ShotDue(const DesktopOptions::Shot& shot, std::int64_t f) const {
    return shot.frame == f || (shot.frame < 0 && options.frames > 0 && f + 1 == options.frames);
}

bool DesktopAutomation::WantsPixels(std::int64_t f) const {
    for (const DesktopOptions::Shot& shot : options.screenshots)
        if (ShotDue(shot, f)) return true;
    return false;
}

// A failed shot does not keep the others due this frame from being tried, and a later success does
// not set the flag back.
void DesktopAutomation::AfterRender(std::int64_t f, const GameSession& session, const WindowGeometry& geometry) {
    for (const DesktopOptions::Shot& shot : options.screenshots) {
        if (ShotDue(shot, f) && !SaveScreenshot(session, geometry.drawableWidth, geometry.drawableHeight, shot.path))
            outputsWritten = false;
    }
}

bool DesktopAutomation::AfterPresent(std::int64_t f, const GameSession& session) {
    bool last = LastFrame(f);
    if (options.dumpScene && (options.dumpScene->frame == f || (options.dumpScene->frame < 0 && last))) {
        // Checked at the start, and again now: it may have become a FIFO since.
        const std::string why = OutputPathProblem(options.dumpScene->path);
        std::ofstream out;
        if (why.empty()) {
            out.open(options.dumpScene->path);
            DumpScene(session.GetScene(), out, SceneDumpStyle::Text);
            out.close();  // a full disk shows only when the last bytes go out
        }
        // `why` has to be tested as well: a stream that was never opened is not in a failed state,
        // so !out alone would miss a refused path.
        if (!why.empty() || !out) {
            Terminal::Say("could not write the scene dump " + options.dumpScene->path);
            outputsWritten = false;
        }
    }
    return last;
}

// Call with the GL context current and after the start-up steps have been marked, since most times
// are subtractions between marks: video at 80 ms and the driver at 95 ms print as 15.0 waited.
void DesktopAutomation::PrintStats(const GlApi& gl, const GameSession& session, const FontLibrary* fonts) const {
    auto at = [this](Mark m) { return marks[static_cast<int>(m)]; };
    const GameSession::RenderStats& render = session.Stats();
    double video = at(Mark::VideoReady), driver = at(Mark::DriverReady), window = at(Mark::WindowReady);
    double fontsReady = at(Mark::FontsReady), clips = at(Mark::ClipsReady), composed = at(Mark::Composed);
    double taken = at(Mark::Taken);
    double sessionReady = at(Mark::SessionReady), firstRender = at(Mark::FirstRender), firstFrame = at(Mark::FirstFrame);
    std::printf("GL: %s\n", reinterpret_cast<const char*>(gl.GetString(GL_VERSION)));
    // The GL driver is loaded beside SDL's video start (done or waited for by `driver`); the
    // game is composed on its own thread from `video` on, beside the window and GL.
    std::printf("first frame presented after %.1f ms (SDL video %.1f, waited for the GL driver %.1f, window and GL "
                "%.1f; beside them fonts %.1f, saves and sound clips %.1f, scene %.1f, composed at %.1f; waited for the "
                "game %.1f, session set up %.1f, first frame built and submitted %.1f: step %.1f, draw list %.1f, GL "
                "submit %.1f; present %.1f)\n",
                firstFrame, video, driver - video, window - driver, fontsReady - video, clips - fontsReady,
                composed - clips, composed, taken - window, sessionReady - taken, firstRender - sessionReady,
                firstRender - sessionReady - render.firstBuildMs - render.firstSubmitMs, render.firstBuildMs,
                render.firstSubmitMs, firstFrame - firstRender);
    std::printf("audio device and game controllers opened after it, %.1f ms\n", at(Mark::DevicesReady) - firstFrame);
    const TexturePacker& packer = session.Frame().Packer();
    std::printf("texture pages: %zu sprite page(s) of %dx%d holding %zu pictures, %zu glyph page(s) holding %zu glyphs",
                packer.PageCount(), TexturePacker::PageWidth, TexturePacker::PageHeight, packer.PackedCount(),
                fonts != nullptr ? fonts->Atlas().Pages().size() : 0u, fonts != nullptr ? fonts->Atlas().GlyphCount() : 0u);
    if (fonts != nullptr && !fonts->Atlas().Pages().empty()) {
        // How high the glyphs reach on the last page: what a smaller page would have to hold.
        const Texture& page = *fonts->Atlas().Pages().back();
        // Scans rows from the highest index down and stops at the first texel with some alpha. If
        // that is in row 99, top becomes 100, which also ends the outer loop; the break leaves
        // only the inner one. A blank page reports 0.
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
    if (render.frames > 0)
        std::printf("renderer CPU per frame: mean %.3f ms, max %.3f ms; draw calls max %d; frames %lld\n",
                    render.totalMs / static_cast<double>(render.frames), render.maxMs, render.maxDrawCalls,
                    static_cast<long long>(render.frames));
    if (render.frames > 0)
        std::printf("frames drawn %lld, not drawn again (the screen already showed them) %lld\n",
                    static_cast<long long>(render.drawn), static_cast<long long>(render.unchanged));
#if defined(__unix__)
    rusage usage{};
    // On Linux ru_maxrss is in KiB, so 204800 prints as 200.0 MiB.
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
#endif
    std::printf("game: %s\n", session.DebugJson().c_str());
}
