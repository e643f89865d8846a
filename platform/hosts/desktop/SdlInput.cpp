/*
 * Gathers SDL events into per-device state and turns that state into one InputSnapshot per frame.
 * HandleEvent feeds the mouse, touch, movement key and navigation trackers as events arrive, and
 * BuildSnapshot reads them out, while the game controller's axes and d-pad are polled at that
 * moment instead. Pointer positions are converted to drawable pixels on arrival, so SetGeometry
 * has to be called with the new sizes before events that follow a resize.
 */
#include "platform/hosts/desktop/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Stick travel below this fraction reads as centred: worn sticks rest a little
// off zero and would walk the hero by themselves.
constexpr float StickDeadZone = 0.2f;

// Half travel, raw 16384, gives about 0.5 and so (0.5 - 0.2) / 0.8 = 0.375, without a jump at the
// edge of the dead zone. Raw -32768 divides to slightly beyond -1, which the min brings back to
// full travel.
float StickValue(Sint16 raw) {
    float v = static_cast<float>(raw) / 32767.0f;
    float m = std::fabs(v);
    if (m < StickDeadZone) return 0.0f;
    // Rescale so the stick starts from 0 just past the dead zone.
    float scaled = std::min(1.0f, (m - StickDeadZone) / (1.0f - StickDeadZone));
    return v < 0.0f ? -scaled : scaled;
}

// The eight movement keys by position, so AZERTY players get the same square.
bool MoveKeyOf(SDL_Scancode code, MoveAxes::Key& key) {
    switch (code) {
        case SDL_SCANCODE_W: key = MoveAxes::Key::W; return true;
        case SDL_SCANCODE_A: key = MoveAxes::Key::A; return true;
        case SDL_SCANCODE_S: key = MoveAxes::Key::S; return true;
        case SDL_SCANCODE_D: key = MoveAxes::Key::D; return true;
        case SDL_SCANCODE_UP: key = MoveAxes::Key::Up; return true;
        case SDL_SCANCODE_LEFT: key = MoveAxes::Key::Left; return true;
        case SDL_SCANCODE_DOWN: key = MoveAxes::Key::Down; return true;
        case SDL_SCANCODE_RIGHT: key = MoveAxes::Key::Right; return true;
        default: return false;
    }
}

}  // namespace

SdlInput::~SdlInput() {
    if (controller != nullptr) SDL_GameControllerClose(controller);
}

void SdlInput::SetGeometry(int windowW, int windowH, int drawableW, int drawableH) {
    // Sizes of zero or less are raised to 1, which keeps the two scale divisions valid.
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    drawableWidth = std::max(drawableW, 1);
    drawableHeight = std::max(drawableH, 1);
    windowHeight = windowH;
    scaleX = static_cast<float>(drawableWidth) / static_cast<float>(windowW);
    scaleY = static_cast<float>(drawableHeight) / static_cast<float>(windowH);
}

Vec2 SdlInput::FromWindow(float x, float y) const {
    // The flip uses the window's height, before scaling, because y is still in window units. With
    // a 720 high window and a 1440 high drawable, y = 100 becomes (720 - 100) * 2 = 1240.
    return {x * scaleX, (static_cast<float>(windowHeight) - y) * scaleY};
}

Vec2 SdlInput::FromNormalized(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so the window's size is not needed.
    // In a 1280x720 drawable, (0.25, 0.25) becomes (320, 540).
    return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

bool SdlInput::HandleEvent(const SDL_Event& e) {
    // Navigation sees the event first because W, A, S, D and the arrows both work the screens and
    // move. Its answer is used only for keys that are not movement keys.
    const bool screenKey = navigation.HandleEvent(e);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // Reported as input but otherwise ignored: the finger events already carry this touch,
            // and using both would count it twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            mouse.Move(FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            const Vec2 at = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                mouse.Press(at);
            else
                mouse.Release(at);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const TouchPhases::Kind kind = e.type == SDL_FINGERDOWN ? TouchPhases::Kind::Start
                                           : e.type == SDL_FINGERUP ? TouchPhases::Kind::End
                                                                    : TouchPhases::Kind::Move;
            touches.Add(kind, {e.tfinger.touchId, e.tfinger.fingerId}, FromNormalized(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            MoveAxes::Key key{};
            // For a key release screenKey is false, since navigation takes presses only, so
            // releasing Escape, for example, is reported as not handled.
            if (!MoveKeyOf(e.key.keysym.scancode, key)) return screenKey;
            moveAxes.Set(key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, as OpenController expects; in the removal event
            // below it is an instance id, to be compared with controllerId. A second pad is left
            // unopened while one is in use.
            if (controller == nullptr) OpenController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller != nullptr && e.cdevice.which == controllerId) {
                SDL_GameControllerClose(controller);
                // Must be cleared before the search, which runs only while controller is null; it
                // also keeps ReadAxes from polling a closed pad.
                controller = nullptr;
                controllerId = -1;
                // Another pad may still be plugged in.
                for (int i = 0; i < SDL_NumJoysticks() && controller == nullptr; ++i)
                    if (SDL_IsGameController(i)) OpenController(i);
            }
            return true;
        default:
            return false;
    }
}

void SdlInput::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    controller = SDL_GameControllerOpen(deviceIndex);
    // Device indices shift as pads come and go, so the instance id is kept to recognise this pad's
    // removal. If opening fails, controller stays null and the search after a removal can try the
    // next one.
    if (controller != nullptr)
        controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

// The pad's sticks and d-pad are not covered: they are polled in ReadAxes, so one still held shows
// up in the next snapshot.
void SdlInput::ReleaseAll() {
    touches.CancelAll();
    mouse.ReleaseAll();
    navigation.Clear();
    moveAxes.ReleaseAll();
}

void SdlInput::BuildSnapshot(InputSnapshot& out) {
    navigation.Fill(out.navigation);
    touches.Build(out.touches);
    mouse.Build(out);
    out.mousePresent = true;
    // The screen size is the drawable's, in the same pixels as the pointer positions above.
    out.screenWidth = drawableWidth;
    out.screenHeight = drawableHeight;
    ReadAxes(out);
}

void SdlInput::ReadAxes(InputSnapshot& out) const {
    Vec2 dpad, stick;
    if (controller != nullptr) {
        auto button = [this](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller, b) != 0; };
        // Opposite directions held together cancel to 0.
        dpad.x = (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) - (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
        dpad.y = (button(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) - (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f);
        stick.x = StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        // SDL's stick y grows downwards; the game's axis grows upwards.
        stick.y = -StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    }
    Vec2 axes = MoveAxes::Combine(moveAxes.Keys(), dpad, stick);
    out.axisHorizontal = axes.x;
    out.axisVertical = axes.y;
    // The stick is compared after its dead zone, so a worn pad at rest does not count as moving.
    // The keys play no part in this flag.
    out.padMoves = dpad != Vec2{} || stick != Vec2{};
}

bool SdlInput::IsWakeGesture(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A touch wakes the game through its finger event, not through the mouse event SDL may
            // make from it.
            return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        // A key held since before the pause keeps sending repeats; only a fresh press counts.
        case SDL_KEYDOWN:
            // F11 / F12 / Alt+Enter are the window's own keys, not a wish to play.
            return e.key.repeat == 0 && e.key.keysym.sym != SDLK_F11 && e.key.keysym.sym != SDLK_F12 &&
                   !(e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0);
        default:
            return false;
    }
}
