#include "platform/hosts/web/WebInput.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Pads the page has been told of (shell/index.html counts them). Asking the
// browser for pads makes it poll for them from then on, so it is only asked
// once one is there.
EM_JS(int, mg_page_pads, (), { return window.mossglade && window.mossglade.pads > 0 ? 1 : 0; });

namespace {

const char* const Window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
// A gamepad stick resting a little off centre must not walk the hero.
constexpr double StickDeadZone = 0.2;
// Standard gamepad mapping: left stick axes and the d-pad buttons.
constexpr int StickX = 0;
constexpr int StickY = 1;
constexpr int PadUp = 12;
constexpr int PadDown = 13;
constexpr int PadLeft = 14;
constexpr int PadRight = 15;

bool Is(const char* code, const char* name) { return std::strcmp(code, name) == 0; }

// Keyboard layout positions (KeyboardEvent.code), so WASD stays under the
// left hand on any layout.
struct MoveKeyName {
    const char* code;
    MoveAxes::Key key;
};
constexpr MoveKeyName MoveKeys[] = {
    {"KeyW", MoveAxes::Key::W},       {"KeyA", MoveAxes::Key::A},         {"KeyS", MoveAxes::Key::S},
    {"KeyD", MoveAxes::Key::D},       {"ArrowUp", MoveAxes::Key::Up},     {"ArrowLeft", MoveAxes::Key::Left},
    {"ArrowDown", MoveAxes::Key::Down}, {"ArrowRight", MoveAxes::Key::Right},
};

bool MoveKeyOf(const char* code, MoveAxes::Key& key) {
    for (const MoveKeyName& k : MoveKeys) {
        if (Is(code, k.code)) {
            key = k.key;
            return true;
        }
    }
    return false;
}

}  // namespace

WebInput::WebInput(const char* canvasSelector) : canvas(canvasSelector) {
    // useCapture false; returning true from a callback calls preventDefault.
    emscripten_set_touchstart_callback(canvas, this, false, &WebInput::OnTouch);
    emscripten_set_touchmove_callback(canvas, this, false, &WebInput::OnTouch);
    emscripten_set_touchend_callback(canvas, this, false, &WebInput::OnTouch);
    emscripten_set_touchcancel_callback(canvas, this, false, &WebInput::OnTouch);
    emscripten_set_mousedown_callback(canvas, this, false, &WebInput::OnMouse);
    emscripten_set_mousemove_callback(Window, this, false, &WebInput::OnMouse);
    emscripten_set_mouseup_callback(Window, this, false, &WebInput::OnMouse);
    emscripten_set_keydown_callback(Window, this, false, &WebInput::OnKey);
    emscripten_set_keyup_callback(Window, this, false, &WebInput::OnKey);
}

WebInput::~WebInput() {
    emscripten_set_touchstart_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, false, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, false, nullptr);
    emscripten_set_mousemove_callback(Window, nullptr, false, nullptr);
    emscripten_set_mouseup_callback(Window, nullptr, false, nullptr);
    emscripten_set_keydown_callback(Window, nullptr, false, nullptr);
    emscripten_set_keyup_callback(Window, nullptr, false, nullptr);
}

void WebInput::SetCanvasGeometry(int pixelWidth, int pixelHeight, double pixelsPerCssPixel) {
    width = std::max(1, pixelWidth);
    height = std::max(1, pixelHeight);
    scale = pixelsPerCssPixel > 0.0 && std::isfinite(pixelsPerCssPixel) ? pixelsPerCssPixel : 1.0;
}

Vec2 WebInput::ToCanvas(double clientX, double clientY) const {
    // The canvas is fixed at the viewport's top-left corner, so client
    // coordinates are canvas coordinates in CSS pixels; the game counts pixels
    // from the bottom-left.
    return {static_cast<float>(clientX * scale), static_cast<float>(height - clientY * scale)};
}

int WebInput::OnTouch(int eventType, const EmscriptenTouchEvent* event, void* user) {
    auto& self = *static_cast<WebInput*>(user);
    TouchPhases::Kind kind = TouchPhases::Kind::Move;
    switch (eventType) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: kind = TouchPhases::Kind::Start; break;
        case EMSCRIPTEN_EVENT_TOUCHEND: kind = TouchPhases::Kind::End; break;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL: kind = TouchPhases::Kind::Cancel; break;
        default: break;
    }
    if (kind == TouchPhases::Kind::End) self.wakeGesture = true;
    // A touchcancel cannot be cancelled (the browser already took the touch);
    // claiming it only earns a console error. The others are claimed, so the
    // browser neither scrolls nor sends mouse events after them.
    const bool claim = kind != TouchPhases::Kind::Cancel;
    if (self.ignoring) return claim;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        self.touches.Add(kind, {0, static_cast<std::int64_t>(t.identifier)}, self.ToCanvas(t.clientX, t.clientY));
    }
    return claim;
}

int WebInput::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* user) {
    auto& self = *static_cast<WebInput*>(user);
    if (eventType == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0) self.wakeGesture = true;
    if (self.ignoring) return false;
    Vec2 at = self.ToCanvas(event->clientX, event->clientY);
    if (event->button != 0 || eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        self.mouse.Move(at);
        return false;
    }
    if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        self.mouse.Press(at);
        return true;
    }
    if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) self.mouse.Release(at);
    return false;
}

int WebInput::OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* user) {
    auto& self = *static_cast<WebInput*>(user);
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    // The overlay says "press a key": any fresh key press wakes the game.
    if (down && !event->repeat) self.wakeGesture = true;
    MoveAxes::Key key{};
    bool movement = MoveKeyOf(event->code, key);
    bool confirm = Is(event->code, "Space") || Is(event->code, "Enter");
    // A release always counts (letting go is never a surprise); a press made
    // while the game is away does not hold the key.
    if (movement && (!down || !self.ignoring)) self.moveAxes.Set(key, down);
    NavigationInput::Action action{};
    const bool screenKey = NavigationInput::ActionOfKeyCode(event->code, action);
    if (screenKey && down && !self.ignoring) self.navigation.Press(action, event->repeat);
    // Only the game's own keys are taken from the page (arrows and space would
    // scroll it); reload, devtools and the rest stay the browser's.
    return movement || confirm || screenKey;
}

bool WebInput::PadConnected() { return mg_page_pads() != 0; }

void WebInput::ReadGamepad(Vec2& dpad, Vec2& stick, std::uint32_t& buttons) const {
    if (!PadConnected() || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        if (pad.numAxes > StickY) {
            double x = pad.axis[StickX];
            double y = pad.axis[StickY];
            if (std::hypot(x, y) > StickDeadZone) {
                stick.x += static_cast<float>(x);
                stick.y -= static_cast<float>(y);  // the stick's y points down
            }
        }
        for (int b = 0; b < pad.numButtons && b < 32; ++b)
            if (pad.digitalButton[b]) buttons |= 1u << b;
        if (pad.numButtons > PadRight) {
            dpad.x += (pad.digitalButton[PadRight] ? 1.0f : 0.0f) - (pad.digitalButton[PadLeft] ? 1.0f : 0.0f);
            dpad.y += (pad.digitalButton[PadUp] ? 1.0f : 0.0f) - (pad.digitalButton[PadDown] ? 1.0f : 0.0f);
        }
    }
}

void WebInput::BuildSnapshot(InputSnapshot& out) {
    touches.Build(out.touches);

    mouse.Build(out);

    Vec2 dpad, stick;
    std::uint32_t buttons = 0;
    ReadGamepad(dpad, stick, buttons);
    navigation.SetPadButtons(ignoring ? 0u : buttons);
    navigation.Fill(out.navigation);
    Vec2 axes = MoveAxes::Combine(moveAxes.Keys(), dpad, stick);
    out.axisHorizontal = axes.x;
    out.axisVertical = axes.y;
    out.padMoves = !ignoring && (dpad != Vec2{} || stick != Vec2{});

    out.screenWidth = width;
    out.screenHeight = height;
}

void WebInput::ReleaseAll() {
    touches.CancelAll();
    mouse.ReleaseAll();
    moveAxes.ReleaseAll();
    navigation.Clear();
    wakeGesture = false;
}

bool WebInput::TakeWakeGesture() {
    bool gesture = wakeGesture;
    wakeGesture = false;
    return gesture;
}
