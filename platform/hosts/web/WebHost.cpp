#include "platform/hosts/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Json.h"
#include "platform/core/Preferences.h"
#include "platform/core/Vibration.h"
#include "platform/gl/GlRenderer.h"
#include "platform/hosts/web/WebAudioOutput.h"
#include "platform/hosts/web/WebFonts.h"
#include "platform/hosts/web/WebPreferences.h"
#include "platform/hosts/web/WebVibration.h"
#include "platform/text/FontLibrary.h"
#include "platform/core/Terminal.h"

// The page's side of the handshake (shell/index.html defines window.mossglade).
EM_JS(void, mg_page_first_frame, (), {
    if (window.mossglade && window.mossglade.onFirstFrame) window.mossglade.onFirstFrame();
});

EM_JS(void, mg_page_show_paused, (int shown), {
    if (window.mossglade && window.mossglade.showPaused) window.mossglade.showPaused(!!shown);
});

EM_JS(void, mg_page_graphics_lost, (int lost), {
    if (window.mossglade && window.mossglade.graphicsLost) window.mossglade.graphicsLost(!!lost);
});

// The page's safe-area insets in CSS pixels (shell/index.html keeps them).
EM_JS(void, mg_page_safe_area, (float* out), {
    var page = window.mossglade;
    var safe = page && (page.readSafeArea ? page.readSafeArea() : page.safeArea);
    var values = safe ? [safe.left, safe.right, safe.top, safe.bottom] : [0, 0, 0, 0];
    for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = +values[i] || 0;
});

// A run is being played (1) or not (0): the page keeps the screen awake meanwhile.
EM_JS(void, mg_page_playing, (int playing), {
    if (window.mossglade && window.mossglade.setPlaying) window.mossglade.setPlaying(!!playing);
});

EM_JS(void, mg_page_rest, (int ms), {
    if (window.mossglade && window.mossglade.rest) window.mossglade.rest(ms);
});

// The player's system asks for less motion: the game's "Motion" follows it until chosen.
EM_JS(int, mg_page_reduced_motion, (), {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});

EM_JS(int, mg_page_covered, (), {
    return window.mossglade && window.mossglade.covered && window.mossglade.covered() ? 1 : 0;
});

WebHost::WebHost()
    : audio(std::make_shared<WebAudioOutput>()), preferences(std::make_unique<WebPreferences>()) {}

WebHost::~WebHost() {
    keeping.Close();
    runs.Close();
    session.reset();
    Preferences::SetCurrent(nullptr);
    AudioOutput::SetCurrent(nullptr);
    Vibration::SetCurrent(nullptr);
}

bool WebHost::Start() {
    startMarks[0] = emscripten_get_now();
    Preferences::SetCurrent(preferences.get());
    AudioOutput::SetCurrent(audio);
    Vibration::SetCurrent(std::make_shared<WebVibration>());
    if (!preferences->LastMessage().empty()) std::fprintf(stderr, "%s\n", preferences->LastMessage().c_str());

    emscripten_set_visibilitychange_callback(this, false, &WebHost::OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebHost::OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebHost::OnFocus);

    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        pause.SetHidden(visibility.hidden);
    pause.SetCovered(mg_page_covered() != 0);
    input.Ignore(!pause.Stepping());

    // Sized first: a context made at its size needs no second drawing
    // buffer, and resizing one the browser has just made waits for it.
    canvas.Resize();
    if (!canvas.CreateContext()) return false;
    // The shaders compile in the browser's GPU process while the fonts are
    // read and the game is composed; MakeRenderer checks them.
    std::string glError;
    if (gl.Load(reinterpret_cast<GlApi::ProcLoader>(&emscripten_webgl_get_proc_address), GlDialect::Es2, glError)) {
        pendingRenderer = std::make_unique<GlRenderer>();
        pendingRenderer->StartCompiling(gl);
    }
    startMarks[1] = emscripten_get_now();
    input.SetCanvasGeometry(canvas.Width(), canvas.Height(), canvas.PixelRatio());
    return true;
}

bool WebHost::StartGame(std::string& error) {
    std::string fontMessages;  // (no iostreams in the page: they weigh more than the game's text)
    fonts = FontLibrary::FromBytes(WebFonts::Face(FontStyle::Normal), WebFonts::Face(FontStyle::Bold),
                                   WebFonts::RegularName, WebFonts::BoldName, fontMessages);
    std::fputs(fontMessages.c_str(), stderr);
    FontLibrary::SetDefault(fonts);
    GameSession::SetSystemReducedMotion(mg_page_reduced_motion() != 0);
    startMarks[2] = emscripten_get_now();
    session = std::make_unique<GameSession>(SoundClips{}, fonts);
    startMarks[3] = emscripten_get_now();
    // Another tab saved (or the durable copy read at start held more): the
    // title's record line follows.
    preferences->OnExternalChange = [this] {
        if (session) session->StoredProgressChanged();
    };
    if (!gl.Loaded() &&
        !gl.Load(reinterpret_cast<GlApi::ProcLoader>(&emscripten_webgl_get_proc_address), GlDialect::Es2, error))
        return false;
    std::unique_ptr<FrameRenderer> renderer = MakeRenderer(error);
    if (renderer == nullptr) return false;
    session->SetRenderer(std::move(renderer));
    runs.Open(session, fonts, [this](bool before) {
        if (before) {
            keeping.Close();
            return;
        }
        // A daily garden's fresh session: the page's geometry goes to it anew.
        keeping.Open(*session, [this] { return runs.Watching(); });
        session->SetSafeArea(safeArea);
    });
    keeping.Open(*session, [this] { return runs.Watching(); });
    startMarks[4] = emscripten_get_now();
    return true;
}

std::unique_ptr<FrameRenderer> WebHost::MakeRenderer(std::string& error) {
    // The one started at the page's start, or (the context restored) a fresh one.
    std::unique_ptr<GlRenderer> renderer = pendingRenderer ? std::move(pendingRenderer) : std::make_unique<GlRenderer>();
    if (!renderer->Init(gl, error)) return nullptr;
    return renderer;
}

void WebHost::FollowContext() {
    if (canvas.ContextLost() && session->Renderer() != nullptr) session->ContextLost();
    const WebContextWatch::Change change = contextWatch.Update(canvas.ContextLost(), emscripten_get_now());
    if (change != WebContextWatch::Change::None) {
        const bool gaveUp = change == WebContextWatch::Change::GaveUp;
        mg_page_graphics_lost(gaveUp ? 1 : 0);
        AttentionChanged(pause.SetGraphicsLost(gaveUp));
    }
    if (canvas.RestoredCount() == contextsRestored) return;
    contextsRestored = canvas.RestoredCount();
    // Errors the browser queued around the loss would read as the new
    // renderer's own. The textures keep their pixels; the fresh renderer sees
    // handles it did not make and uploads every texture again.
    for (int i = 0; i < MaxQueuedErrors && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    std::string error;
    std::unique_ptr<FrameRenderer> renderer = MakeRenderer(error);
    if (renderer == nullptr) Terminal::Say("the renderer could not start again: " + error);
    session->ContextRestored(std::move(renderer));
}

void WebHost::Run() {
    // The first frame is drawn now, not at the next animation frame: the
    // browser shows it at its next paint either way, and the title is up
    // that much sooner.
    Frame();
    // 0 frames per second: the browser's requestAnimationFrame paces us (and
    // stops calling while the tab is hidden).
    emscripten_set_main_loop_arg([](void* host) { static_cast<WebHost*>(host)->Frame(); }, this, 0, true);
}

void WebHost::Frame() {
    double now = emscripten_get_now();
    float delta = freshClock || lastFrameTime < 0.0 ? FirstDelta : static_cast<float>((now - lastFrameTime) / 1000.0);
    lastFrameTime = now;
    ++frames;

    if (canvas.Resize()) input.SetCanvasGeometry(canvas.Width(), canvas.Height(), canvas.PixelRatio());
    if (input.TakeWakeGesture()) Wake();

    if (session) FollowPage();
    double workStart = emscripten_get_now();
    if (session && pause.Stepping()) {
        if (hold) hold->Drive(*session);
        input.BuildSnapshot(snapshot);
        // A long frame (the tab stalled on a busy phone, a garbage-collection
        // pause) is cut into short steps so nothing jumps through anything;
        // the presses and releases go to the first step only.
        runs.Step(*session, delta, snapshot);  // the player's session, or a replay
        if (!runs.Watching()) keeping.AfterFrame(delta);
        freshClock = false;
        pause.MarkStarted();
    }
    if (session) FollowContext();
    audio->PumpMusic();
    TellPage();
    if (session && !canvas.ContextLost()) runs.Shown(*session).Render(canvas.Width(), canvas.Height());
    RecordFrameTime(emscripten_get_now() - workStart);

    if (!announcedFirstFrame) {
        announcedFirstFrame = true;
        startMarks[5] = emscripten_get_now();
        mg_page_first_frame();
    } else if (session && !clipMaker.Done()) {
        clipMaker.Step(*session);
    } else if (session) {
        runs.Settled();  // the page has nothing more to do at start
    }
    RestIfStill();
}

void WebHost::RestIfStill() {
    // Clips still being made want the frames; a pad's buttons are only read
    // by polling, so with one plugged in the loop never stops.
    if (!session || !runs.Shown(*session).Resting() || !clipMaker.Done() || !pause.Stepping()) return;
    // A save on its way to the durable copy is seen through at full pace.
    if (preferences->DurableCopyPending()) return;
    if (WebInput::PadConnected()) return;
    ++rests;
    emscripten_pause_main_loop();
    audio->Rest();
    // The music is made here a quarter second ahead: with it playing the
    // page wakes as often as the desktop does, well inside that.
    const bool music = audio->ContextState() == WebAudioOutput::State::Running &&
                       !std::string_view(AudioOutput::Music().AskedTheme()).empty();
    mg_page_rest(music ? GameSession::RestIntervalMs : RestIntervalMs);
}

void WebHost::Hold(const std::string& screen) {
    if (!ScreenHold::Known(screen)) {
        std::fprintf(stderr, "mossglade: no screen named \"%s\" (%s)\n", screen.c_str(), ScreenHold::Names());
        return;
    }
    hold.emplace(screen);
}

void WebHost::FollowPage() {
    float css[4];
    mg_page_safe_area(css);
    const float ratio = canvas.PixelRatio();
    session->SetPixelRatio(ratio);
    const ScreenInsets insets{css[0] * ratio, css[1] * ratio, css[2] * ratio, css[3] * ratio};
    if (!(insets == safeArea)) {
        safeArea = insets;
        session->SetSafeArea(insets);
    }
    const bool playing = pause.Stepping() && session->RunInPlay();
    if (playing != toldPlaying) {
        toldPlaying = playing;
        mg_page_playing(playing ? 1 : 0);
    }
}

void WebHost::AttentionChanged(bool wentAway) {
    // A hidden tab or a window that lost focus is silent.
    audio->SetHidden(pause.Hidden() || pause.Blurred());
    if (wentAway) {
        // Every finger and key lets go now, in one zero-length step, so the
        // joystick ends with its finger and the hero stops (as on the desktop).
        // Before the game's first step there is nothing to protect: no pause,
        // it starts as soon as the player is there.
        input.ReleaseAll();
        if (session && pause.ShowsOverlay() && !runs.Watching()) {
            input.BuildSnapshot(snapshot);
            session->Pause(PauseReason::FocusLost, snapshot);
        }
        freshClock = true;
    }
    input.TakeWakeGesture();
    input.Ignore(!pause.Stepping());
    // Back: a run waits on its own pause panel ("Tap Resume to play on");
    // anywhere else nothing was running, so the game goes on at once.
    if (!pause.Away()) Wake();
    TellPage();
}

void WebHost::TellPage() {
    bool shown = session && session->Paused();
    if (overlayShown == shown) return;
    overlayShown = shown;
    mg_page_show_paused(overlayShown ? 1 : 0);
}

void WebHost::Wake() {
    if (!pause.Wake()) return;
    if (session) session->Resume(PauseReason::FocusLost);
    input.Ignore(false);
    freshClock = true;
    TellPage();
}

void WebHost::SetCovered(bool covered) { AttentionChanged(pause.SetCovered(covered)); }

int WebHost::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    auto& self = *static_cast<WebHost*>(user);
    self.AttentionChanged(self.pause.SetHidden(event->hidden));
    return false;
}

int WebHost::OnFocus(int eventType, const EmscriptenFocusEvent*, void* user) {
    auto& self = *static_cast<WebHost*>(user);
    self.AttentionChanged(self.pause.SetBlurred(eventType == EMSCRIPTEN_EVENT_BLUR));
    return false;
}

void WebHost::RecordFrameTime(double milliseconds) {
    lastFrameMs = milliseconds;
    frameTimes[frameTimeNext] = milliseconds;
    frameTimeNext = (frameTimeNext + 1) % FrameSamples;
    frameTimeCount = std::min(frameTimeCount + 1, FrameSamples);
}

const std::string& WebHost::DebugJson() {
    double sum = 0.0;
    double worst = 0.0;
    for (std::size_t i = 0; i < frameTimeCount; ++i) {
        sum += frameTimes[i];
        worst = std::max(worst, frameTimes[i]);
    }
    double average = frameTimeCount ? sum / static_cast<double>(frameTimeCount) : 0.0;
    // The 95th percentile says more about a busy frame than the single worst,
    // which may be a one-off texture upload.
    std::array<double, FrameSamples> sorted = frameTimes;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(frameTimeCount));
    double p95 = frameTimeCount ? sorted[std::min(frameTimeCount - 1, frameTimeCount * 95 / 100)] : 0.0;
    const char* audioState = "none";
    switch (audio->ContextState()) {
        case WebAudioOutput::State::Running: audioState = "running"; break;
        case WebAudioOutput::State::Locked: audioState = "locked"; break;
        case WebAudioOutput::State::Resting: audioState = "resting"; break;
        case WebAudioOutput::State::NoContext: break;
    }
    auto flag = [](const char* name, bool value) { return std::string(",\"") + name + "\":" + Json::Bool(value); };
    debugJson = "{\"frames\":" + std::to_string(frames);
    debugJson += ",\"steps\":" + std::to_string(session ? session->StepsTaken() : 0);
    debugJson += ",\"width\":" + std::to_string(canvas.Width()) + ",\"height\":" + std::to_string(canvas.Height());
    debugJson += ",\"pixelRatio\":" + Json::Fixed(canvas.PixelRatio(), 3);
    debugJson += flag("stepping", pause.Stepping()) +
                 flag("pausedOverlay", session && session->PausedFor(PauseReason::Asked)) +
                 flag("hidden", pause.Hidden()) + flag("blurred", pause.Blurred()) + flag("covered", pause.Covered()) +
                 flag("contextLost", canvas.ContextLost()) + flag("graphicsLost", pause.GraphicsLost());
    debugJson += ",\"audio\":" + Json::Quote(audioState) + ",\"clips\":" + std::to_string(audio->ClipCount()) +
                 ",\"plays\":" + std::to_string(audio->PlayCount()) +
                 ",\"dropped\":" + std::to_string(audio->DroppedCount()) +
                 ",\"music\":{\"theme\":" + Json::Quote(AudioOutput::Music().AskedTheme()) +
                 ",\"buffers\":" + std::to_string(audio->MusicBuffers()) +
                 ",\"gaps\":" + std::to_string(audio->MusicGaps()) + "}" + flag("storage", preferences->StorageAvailable()) +
                 flag("durableRead", preferences->DurableCopyRead()) +
                 flag("durablePending", preferences->DurableCopyPending()) + ",\"keptRun\":" + keeping.DebugJson();
    debugJson += ",\"rests\":" + std::to_string(rests);
    // Milliseconds since the page began: main, the WebGL context made, the
    // fonts read, the game composed (every sprite painted), the renderer set
    // up (shaders), the first frame stepped, built and drawn.
    debugJson += ",\"startMs\":{\"main\":" + Json::Fixed(startMarks[0], 1) + ",\"context\":" +
                 Json::Fixed(startMarks[1], 1) + ",\"fonts\":" + Json::Fixed(startMarks[2], 1) + ",\"composed\":" +
                 Json::Fixed(startMarks[3], 1) + ",\"renderer\":" + Json::Fixed(startMarks[4], 1) +
                 ",\"firstFrame\":" + Json::Fixed(startMarks[5], 1) + "}";
    debugJson += ",\"sounds\":" + clipMaker.DebugJson();
    debugJson += ",\"frameMs\":{\"last\":" + Json::Fixed(lastFrameMs, 3) + ",\"average\":" + Json::Fixed(average, 3) +
                 ",\"p95\":" + Json::Fixed(p95, 3) + ",\"max\":" + Json::Fixed(worst, 3) +
                 ",\"samples\":" + std::to_string(frameTimeCount) + "},\"game\":";
    debugJson += session ? runs.Shown(*session).DebugJson() : std::string("{}");
    debugJson += ",\"runs\":" + runs.DebugJson();
    debugJson += '}';
    return debugJson;
}

void WebHost::DebugBankCoins(int coins) {
    if (session) session->DebugBankCoins(coins);
}

void WebHost::DebugEndRun() {
    if (session) session->DebugEndRun();
}
