#include "platform/hosts/web/WebInput.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }

bool Is(const char* code, const char* name) { return std::strcmp(code, name) == 0; }

// Keyboard layout positions (KeyboardEvent.code), so WASD stays under the
// left hand on any layout: each direction's letter, then its arrow.
enum Direction { Left, Right, Up, Down, DirectionCount };
constexpr const char* MovementKeys[] = {"KeyA", "KeyD", "KeyW", "KeyS",
                                        "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"};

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
    if (self.ignoring) return true;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& t = event->touches[i];
        if (!t.isChanged) continue;
        self.touches.Add(kind, static_cast<int>(t.identifier), self.ToCanvas(t.clientX, t.clientY));
    }
    return true;
}

int WebInput::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* user) {
    auto& self = *static_cast<WebInput*>(user);
    if (eventType == EMSCRIPTEN_EVENT_MOUSEUP && event->button == 0) self.wakeGesture = true;
    if (self.ignoring) return false;
    self.mouseSeen = true;
    self.mousePosition = self.ToCanvas(event->clientX, event->clientY);
    if (event->button != 0) return false;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        self.mouseEdges.push_back(true);
        return true;
    }
    if (eventType == EMSCRIPTEN_EVENT_MOUSEUP) self.mouseEdges.push_back(false);
    return false;
}

int WebInput::OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* user) {
    auto& self = *static_cast<WebInput*>(user);
    bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    // The overlay says "press a key": any fresh key press wakes the game.
    if (down && !event->repeat) self.wakeGesture = true;
    int index = -1;
    for (int i = 0; i < KeyCount; ++i) {
        if (Is(event->code, MovementKeys[i])) index = i;
    }
    bool confirm = Is(event->code, "Space") || Is(event->code, "Enter");
    if (!self.ignoring && index >= 0) self.keys[static_cast<std::size_t>(index)] = down;
    // Only the game's own keys are taken from the page (arrows and space would
    // scroll it); reload, devtools and the rest stay the browser's.
    return index >= 0 || confirm;
}

void WebInput::ReadGamepad(float& horizontal, float& vertical) const {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        if (pad.numAxes > StickY) {
            double x = pad.axis[StickX];
            double y = pad.axis[StickY];
            if (std::hypot(x, y) > StickDeadZone) {
                horizontal += static_cast<float>(x);
                vertical -= static_cast<float>(y);  // the stick's y points down
            }
        }
        if (pad.numButtons > PadRight) {
            horizontal += (pad.digitalButton[PadRight] ? 1.0f : 0.0f) - (pad.digitalButton[PadLeft] ? 1.0f : 0.0f);
            vertical += (pad.digitalButton[PadUp] ? 1.0f : 0.0f) - (pad.digitalButton[PadDown] ? 1.0f : 0.0f);
        }
    }
}

void WebInput::BuildSnapshot(InputSnapshot& out) {
    touches.Build(out.touches);

    out.mouseDown = false;
    out.mouseUp = false;
    if (!mouseEdges.empty()) {
        bool press = mouseEdges.front();
        mouseEdges.erase(mouseEdges.begin());
        if (press && !mouseHeld) out.mouseDown = true;
        if (!press && mouseHeld) out.mouseUp = true;
        mouseHeld = press;
    }
    out.mouseHeld = mouseHeld;
    out.mousePosition = mousePosition;
    out.mousePresent = mouseSeen;

    // Either key of a direction holds it (A and the left arrow together count once).
    auto held = [this](Direction d) { return keys[d] || keys[d + DirectionCount]; };
    float horizontal = (held(Right) ? 1.0f : 0.0f) - (held(Left) ? 1.0f : 0.0f);
    float vertical = (held(Up) ? 1.0f : 0.0f) - (held(Down) ? 1.0f : 0.0f);
    ReadGamepad(horizontal, vertical);
    out.axisHorizontal = Clamp1(horizontal);
    out.axisVertical = Clamp1(vertical);

    out.screenWidth = width;
    out.screenHeight = height;
}

void WebInput::ReleaseAll() {
    touches.CancelAll();
    mouseEdges.clear();
    if (mouseHeld) mouseEdges.push_back(false);
    keys.fill(false);
    wakeGesture = false;
}

bool WebInput::TakeWakeGesture() {
    bool gesture = wakeGesture;
    wakeGesture = false;
    return gesture;
}
