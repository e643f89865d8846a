#include "platform/hosts/desktop/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Stick travel below this fraction reads as centred: worn sticks rest a little
// off zero and would walk the hero by themselves.
constexpr float StickDeadZone = 0.2f;

// Where the pointer is said to be when focus loss lets go of the button.
constexpr Vec2 OffScreen{-100000.0f, -100000.0f};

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
    windowW = std::max(windowW, 1);
    windowH = std::max(windowH, 1);
    drawableWidth = std::max(drawableW, 1);
    drawableHeight = std::max(drawableH, 1);
    windowHeight = windowH;
    scaleX = static_cast<float>(drawableWidth) / static_cast<float>(windowW);
    scaleY = static_cast<float>(drawableHeight) / static_cast<float>(windowH);
}

Vec2 SdlInput::FromWindow(float x, float y) const {
    return {x * scaleX, (static_cast<float>(windowHeight) - y) * scaleY};
}

Vec2 SdlInput::FromNormalized(float x, float y) const {
    return {x * static_cast<float>(drawableWidth), (1.0f - y) * static_cast<float>(drawableHeight)};
}

bool SdlInput::HandleEvent(const SDL_Event& e) {
    const bool screenKey = navigation.HandleEvent(e);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            pending.push_back({Kind::MouseMove, 0, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            pending.push_back({e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, 0,
                               FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Kind k = e.type == SDL_FINGERDOWN ? Kind::FingerDown : e.type == SDL_FINGERUP ? Kind::FingerUp : Kind::FingerMove;
            pending.push_back({k, e.tfinger.fingerId, FromNormalized(e.tfinger.x, e.tfinger.y)});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            MoveAxes::Key key{};
            if (!MoveKeyOf(e.key.keysym.scancode, key)) return screenKey;
            moveAxes.Set(key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (controller == nullptr) OpenController(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller != nullptr && e.cdevice.which == controllerId) {
                SDL_GameControllerClose(controller);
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
    if (controller != nullptr)
        controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
}

int SdlInput::FreeFingerId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(fingers.begin(), fingers.end(), [id](const Finger& f) { return f.id == id; });
        if (!used) return id;
    }
}

SdlInput::Finger* SdlInput::FindFinger(SDL_FingerID id) {
    for (Finger& f : fingers)
        if (f.sdlId == id && f.phase != TouchPhase::Ended && f.phase != TouchPhase::Canceled) return &f;
    return nullptr;
}

void SdlInput::ReleaseAll() {
    pending.clear();
    navigation.Clear();
    moveAxes.ReleaseAll();
    releaseRequested = true;
}

void SdlInput::BuildSnapshot(InputSnapshot& out) {
    out.navigation = {};
    navigation.Fill(out.navigation);
    out.touches.clear();
    out.mouseDown = false;
    out.mouseUp = false;
    out.mousePresent = true;
    out.screenWidth = drawableWidth;
    out.screenHeight = drawableHeight;

    // Fingers that ended last frame are gone; the rest rest until they move.
    std::erase_if(fingers, [](const Finger& f) { return f.phase == TouchPhase::Ended || f.phase == TouchPhase::Canceled; });
    for (Finger& f : fingers) {
        f.phase = TouchPhase::Stationary;
        f.edgeThisFrame = false;
    }

    if (releaseRequested) {
        releaseRequested = false;
        for (Finger& f : fingers) f.phase = TouchPhase::Canceled;
        // The button is let go away from every widget: a press on PLAY that
        // was interrupted by another window is not a click on PLAY. The next
        // motion or press puts the pointer back where it really is.
        if (mouseHeld) {
            out.mouseUp = true;
            mousePosition = OffScreen;
        }
        mouseHeld = false;
    } else {
        bool mouseEdge = false;
        while (!pending.empty()) {
            const Raw& r = pending.front();
            bool stop = false;
            switch (r.kind) {
                case Kind::MouseMove:
                    mousePosition = r.position;
                    break;
                case Kind::MouseDown:
                case Kind::MouseUp: {
                    bool down = r.kind == Kind::MouseDown;
                    if (down == mouseHeld) break;  // a repeat of the state we are in
                    if (mouseEdge) {
                        stop = true;
                        break;
                    }
                    mouseEdge = true;
                    mousePosition = r.position;
                    mouseHeld = down;
                    (down ? out.mouseDown : out.mouseUp) = true;
                    break;
                }
                case Kind::FingerDown: {
                    if (FindFinger(r.finger) != nullptr) break;  // already down
                    bool endedNow = std::any_of(fingers.begin(), fingers.end(), [&](const Finger& f) {
                        return f.sdlId == r.finger && f.edgeThisFrame;
                    });
                    if (endedNow) {
                        stop = true;
                        break;
                    }
                    fingers.push_back({r.finger, FreeFingerId(), r.position, TouchPhase::Began, true});
                    break;
                }
                case Kind::FingerMove:
                    if (Finger* f = FindFinger(r.finger)) {
                        f->position = r.position;
                        if (f->phase == TouchPhase::Stationary) f->phase = TouchPhase::Moved;
                    }
                    break;
                case Kind::FingerUp:
                    if (Finger* f = FindFinger(r.finger)) {
                        if (f->edgeThisFrame) {
                            stop = true;
                            break;
                        }
                        f->position = r.position;
                        f->phase = TouchPhase::Ended;
                        f->edgeThisFrame = true;
                    }
                    break;
            }
            if (stop) break;
            pending.pop_front();
        }
    }

    out.mouseHeld = mouseHeld;
    out.mousePosition = mousePosition;
    for (const Finger& f : fingers) out.touches.push_back({f.id, f.phase, f.position});
    ReadAxes(out);
}

void SdlInput::ReadAxes(InputSnapshot& out) const {
    Vec2 dpad, stick;
    if (controller != nullptr) {
        auto button = [this](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller, b) != 0; };
        dpad.x = (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) - (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f);
        dpad.y = (button(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) - (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f);
        stick.x = StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        // SDL's stick y grows downwards; the game's axis grows upwards.
        stick.y = -StickValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    }
    Vec2 axes = MoveAxes::Combine(moveAxes.Keys(), dpad, stick);
    out.axisHorizontal = axes.x;
    out.axisVertical = axes.y;
}

bool SdlInput::IsWakeGesture(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            return e.button.which != SDL_TOUCH_MOUSEID;
        case SDL_FINGERDOWN:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        case SDL_KEYDOWN:
            // F11 / F12 / Alt+Enter are the window's own keys, not a wish to play.
            return e.key.repeat == 0 && e.key.keysym.sym != SDLK_F11 && e.key.keysym.sym != SDLK_F12 &&
                   !(e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0);
        default:
            return false;
    }
}
