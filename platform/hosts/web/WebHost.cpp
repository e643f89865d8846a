#include "platform/hosts/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Preferences.h"
#include "platform/hosts/web/WebApp.h"
#include "platform/hosts/web/WebAudioOutput.h"
#include "platform/hosts/web/WebPreferences.h"
#include "platform/input/FrameSteps.h"

// The page's side of the handshake (shell/index.html defines window.mossglade).
EM_JS(void, mg_page_first_frame, (), {
    if (window.mossglade && window.mossglade.onFirstFrame) window.mossglade.onFirstFrame();
});

EM_JS(void, mg_page_show_paused, (int shown), {
    if (window.mossglade && window.mossglade.showPaused) window.mossglade.showPaused(!!shown);
});

EM_JS(int, mg_page_covered, (), {
    return window.mossglade && window.mossglade.covered && window.mossglade.covered() ? 1 : 0;
});

namespace {
const char* Bool(bool b) { return b ? "true" : "false"; }
}  // namespace

WebHost::WebHost()
    : audio(std::make_shared<WebAudioOutput>()), preferences(std::make_unique<WebPreferences>()) {}

WebHost::~WebHost() {
    Preferences::SetCurrent(nullptr);
    AudioOutput::SetCurrent(nullptr);
}

bool WebHost::Start() {
    Preferences::SetCurrent(preferences.get());
    AudioOutput::SetCurrent(audio);
    if (!preferences->LastMessage().empty()) std::fprintf(stderr, "%s\n", preferences->LastMessage().c_str());

    emscripten_set_visibilitychange_callback(this, false, &WebHost::OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebHost::OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, &WebHost::OnFocus);

    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        pause.SetHidden(visibility.hidden);
    pause.SetCovered(mg_page_covered() != 0);
    input.Ignore(!pause.Stepping());

    if (!canvas.CreateContext()) return false;
    canvas.Resize();
    input.SetCanvasGeometry(canvas.Width(), canvas.Height(), canvas.PixelRatio());
    return true;
}

void WebHost::SetApp(std::unique_ptr<WebApp> newApp) { app = std::move(newApp); }

void WebHost::Run() {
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

    double workStart = emscripten_get_now();
    if (app && pause.Stepping()) {
        input.BuildSnapshot(snapshot);
        // A long frame (the tab stalled on a busy phone, a garbage-collection
        // pause) is cut into short steps so nothing jumps through anything;
        // the presses and releases go to the first step only.
        steps += static_cast<unsigned long long>(FrameSteps::Play(
            FrameSteps::For(delta), snapshot,
            [this](float seconds, const InputSnapshot& frameInput) { app->Step(seconds, frameInput); }));
        freshClock = false;
        pause.MarkStarted();
    }
    if (app && canvas.RestoredCount() != contextsRestored) {
        contextsRestored = canvas.RestoredCount();
        app->ContextRestored();
    }
    if (app && !canvas.ContextLost()) app->Render(canvas.Width(), canvas.Height(), pause.ShowsOverlay());
    RecordFrameTime(emscripten_get_now() - workStart);

    if (!announcedFirstFrame) {
        announcedFirstFrame = true;
        mg_page_first_frame();
    }
}

void WebHost::AttentionChanged(bool wentAway) {
    audio->SetHidden(pause.Hidden());
    if (wentAway) {
        // Every finger and key lets go now, in one zero-length step, so the
        // joystick ends with its finger and the hero stops (as on the desktop).
        input.ReleaseAll();
        if (app && steps > 0) {
            input.BuildSnapshot(snapshot);
            app->Step(0.0f, snapshot);
        }
        freshClock = true;
    }
    // Only a tap made after the player is back wakes the game: a finger lifted
    // while away, or in the same frame as coming back, does not.
    input.TakeWakeGesture();
    input.Ignore(!pause.Stepping());
    TellPage();
}

void WebHost::TellPage() {
    if (overlayShown == pause.ShowsOverlay()) return;
    overlayShown = pause.ShowsOverlay();
    mg_page_show_paused(overlayShown ? 1 : 0);
}

void WebHost::Wake() {
    if (!pause.Wake()) return;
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
        case WebAudioOutput::State::NoContext: break;
    }
    char head[768];
    std::snprintf(head, sizeof head,
                  "{\"frames\":%llu,\"steps\":%llu,\"width\":%d,\"height\":%d,\"pixelRatio\":%.3f,"
                  "\"stepping\":%s,\"pausedOverlay\":%s,\"hidden\":%s,\"blurred\":%s,\"covered\":%s,"
                  "\"contextLost\":%s,\"audio\":\"%s\",\"clips\":%d,\"plays\":%d,\"storage\":%s,"
                  "\"frameMs\":{\"last\":%.3f,\"average\":%.3f,\"p95\":%.3f,\"max\":%.3f,\"samples\":%zu},\"game\":",
                  frames, steps, canvas.Width(), canvas.Height(), canvas.PixelRatio(), Bool(pause.Stepping()),
                  Bool(pause.ShowsOverlay()), Bool(pause.Hidden()), Bool(pause.Blurred()), Bool(pause.Covered()),
                  Bool(canvas.ContextLost()), audioState, audio->ClipCount(), audio->PlayCount(),
                  Bool(preferences->StorageAvailable()), lastFrameMs, average, p95, worst, frameTimeCount);
    debugJson = head;
    debugJson += app ? app->DebugJson() : std::string("{}");
    debugJson += '}';
    return debugJson;
}
