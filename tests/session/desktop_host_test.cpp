// How the desktop turns SDL's events into the game's input (SdlInput), with
// made-up events and no window: fingers of every touch device numbered as on
// the web page, window coordinates to drawable pixels from the bottom-left,
// touch-made mouse events dropped, one edge per frame, letting go of everything
// on focus loss, and which events wake a paused game. The edge rules themselves
// are every host's and tested in input_test.cpp; the desktop smoke test sends
// real events to the real window.

#include <gtest/gtest.h>

#if MG_DESKTOP_INPUT

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/hosts/desktop/SdlInput.h"
#include "platform/hosts/desktop/SdlRumble.h"
#include "platform/input/MouseEdges.h"

namespace {

SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

std::string PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// A 640 x 360 window whose drawable is twice as big (a high-DPI screen).
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override { input.SetGeometry(640, 360, 1280, 720); }

    InputSnapshot Frame() {
        InputSnapshot s;
        s.mouseDown = s.mouseUp = true;  // stale edges must be cleared
        input.BuildSnapshot(s);
        return s;
    }
    // One frame's touches as "id:Phase@x,y".
    std::vector<std::string> Touches() {
        std::vector<std::string> out;
        for (const Touch& t : Frame().touches)
            out.push_back(std::to_string(t.fingerId) + ":" + PhaseName(t.phase) + "@" +
                          std::to_string(static_cast<int>(t.position.x)) + "," +
                          std::to_string(static_cast<int>(t.position.y)));
        return out;
    }
    void Send(const SDL_Event& e) { EXPECT_TRUE(input.HandleEvent(e)); }

    SdlInput input;
};

}  // namespace

TEST_F(DesktopInput, FingersOfEveryTouchDeviceAreNumberedFromZeroOnTheDrawable) {
    constexpr SDL_TouchID Screen = std::numeric_limits<std::int64_t>::max();
    constexpr SDL_TouchID Pad = 3;
    constexpr SDL_FingerID Odd = std::numeric_limits<std::int64_t>::min();
    // SDL's positions are fractions of the window from the top-left.
    Send(Finger(SDL_FINGERDOWN, Screen, Odd, 0.25f, 0.75f));
    Send(Finger(SDL_FINGERDOWN, Pad, Odd, 0.5f, 0.5f));  // the same finger id on another device
    EXPECT_EQ(Touches(), (std::vector<std::string>{"0:Began@320,180", "1:Began@640,360"}));
    Send(Finger(SDL_FINGERMOTION, Pad, Odd, 1.0f, 0.0f));
    EXPECT_EQ(Touches(), (std::vector<std::string>{"0:Stationary@320,180", "1:Moved@1280,720"}));
    // A tap shorter than a frame by a third finger, while the first lifts.
    Send(Finger(SDL_FINGERUP, Screen, Odd, 0.25f, 0.75f));
    Send(Finger(SDL_FINGERDOWN, Screen, 7, 0.0f, 1.0f));
    Send(Finger(SDL_FINGERUP, Screen, 7, 0.0f, 1.0f));
    EXPECT_EQ(Touches(), (std::vector<std::string>{"0:Ended@320,180", "1:Stationary@1280,720", "2:Began@0,0"}));
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1:Stationary@1280,720", "2:Ended@0,0"}));
    Send(Finger(SDL_FINGERDOWN, Screen, 8, 0.0f, 1.0f));
    EXPECT_EQ(Touches(), (std::vector<std::string>{"1:Stationary@1280,720", "0:Began@0,0"}))
        << "the lowest free number again";
    EXPECT_TRUE(Frame().mousePresent) << "fingers never become the mouse, and the mouse stays";
}

TEST_F(DesktopInput, TheLeftButtonIsTheMouseInDrawablePixelsFromTheBottomLeft) {
    InputSnapshot s = Frame();
    EXPECT_TRUE(s.mousePresent) << "a desktop has a pointer from the first frame";
    EXPECT_FALSE(s.mouseDown || s.mouseHeld || s.mouseUp);

    Send(Motion(100, 60));
    s = Frame();
    EXPECT_EQ(s.mousePosition, (Vec2{200.0f, 600.0f}));
    // Presses SDL makes up from fingers, and other buttons, are no mouse.
    Send(Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    Send(Motion(10, 10, SDL_TOUCH_MOUSEID));
    Send(Button(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_BUTTON_RIGHT));
    s = Frame();
    EXPECT_FALSE(s.mouseDown || s.mouseHeld);
    EXPECT_EQ(s.mousePosition, (Vec2{200.0f, 600.0f}));

    // A click shorter than a frame: the press this frame, the release the next.
    Send(Button(SDL_MOUSEBUTTONDOWN, 320, 180));
    Send(Button(SDL_MOUSEBUTTONUP, 330, 180));
    s = Frame();
    EXPECT_TRUE(s.mouseDown && s.mouseHeld && !s.mouseUp);
    EXPECT_EQ(s.mousePosition, (Vec2{640.0f, 360.0f}));
    s = Frame();
    EXPECT_TRUE(!s.mouseDown && !s.mouseHeld && s.mouseUp);
    EXPECT_EQ(s.mousePosition, (Vec2{660.0f, 360.0f}));
}

TEST_F(DesktopInput, FocusLossLetsGoOfFingersButtonAndKeys) {
    Send(Finger(SDL_FINGERDOWN, 1, 42, 0.125f, 0.875f));
    Send(Button(SDL_MOUSEBUTTONDOWN, 320, 180));
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));
    InputSnapshot s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_TRUE(s.mouseHeld);
    EXPECT_EQ(s.axisVertical, 1.0f);

    Send(Finger(SDL_FINGERMOTION, 1, 42, 0.25f, 0.875f));  // in the same instant as the focus loss: dropped
    input.ReleaseAll();
    s = Frame();
    ASSERT_EQ(s.touches.size(), 1u);
    EXPECT_EQ(s.touches[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(s.touches[0].position, (Vec2{160.0f, 90.0f}));
    EXPECT_TRUE(s.mouseUp && !s.mouseHeld);
    EXPECT_EQ(s.mousePosition, MouseEdges::OffScreen) << "let go over no widget";
    EXPECT_EQ(s.axisVertical, 0.0f);

    // The finger still on the glass and the key still down start nothing.
    Send(Finger(SDL_FINGERUP, 1, 42, 0.25f, 0.875f));
    Send(Key(SDL_KEYUP, SDL_SCANCODE_W));
    s = Frame();
    EXPECT_TRUE(s.touches.empty());
    EXPECT_FALSE(s.mouseUp || s.mouseDown);
}

TEST_F(DesktopInput, KeysAndPadButtonsWorkTheScreensOncePerPress) {
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    struct Case {
        const char* name;
        SDL_Event event;
        bool NavigationPresses::*press;  // null: works no screen
    };
    auto button = [&](Uint8 b) {
        SDL_Event e = pad;
        e.cbutton.button = b;
        return e;
    };
    const Case cases[] = {
        {"Escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), &NavigationPresses::back},
        {"P", Key(SDL_KEYDOWN, SDL_SCANCODE_P), &NavigationPresses::pause},
        {"Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), &NavigationPresses::confirm},
        {"keypad Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), &NavigationPresses::confirm},
        {"Space", Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), &NavigationPresses::confirm},
        {"Up", Key(SDL_KEYDOWN, SDL_SCANCODE_UP), &NavigationPresses::up},
        {"S", Key(SDL_KEYDOWN, SDL_SCANCODE_S), &NavigationPresses::down},
        {"A", Key(SDL_KEYDOWN, SDL_SCANCODE_A), &NavigationPresses::left},
        {"Right", Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), &NavigationPresses::right},
        {"pad A", button(SDL_CONTROLLER_BUTTON_A), &NavigationPresses::confirm},
        {"pad B", button(SDL_CONTROLLER_BUTTON_B), &NavigationPresses::back},
        {"pad Start", button(SDL_CONTROLLER_BUTTON_START), &NavigationPresses::pause},
        {"pad d-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), &NavigationPresses::down},
        {"Alt+Enter (fullscreen)", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), nullptr},
        {"Q", Key(SDL_KEYDOWN, SDL_SCANCODE_Q), nullptr},
        {"pad X", button(SDL_CONTROLLER_BUTTON_X), nullptr},
        {"Escape released", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), nullptr},
        {"Escape held (repeat)", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 1), nullptr},
        {"Down held (repeat)", Key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 1), &NavigationPresses::down},
    };
    for (const Case& c : cases) {
        input.HandleEvent(c.event);
        const NavigationPresses n = Frame().navigation;
        if (c.press) {
            EXPECT_TRUE(n.*(c.press)) << c.name;
        } else {
            EXPECT_FALSE(n.Any()) << c.name;
        }
        EXPECT_FALSE(Frame().navigation.Any()) << c.name << ": handed over once";
        input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_A));
        input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_S));
        input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_UP));
        input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_RIGHT));
        input.HandleEvent(Key(SDL_KEYUP, SDL_SCANCODE_DOWN));
    }
    // WASD still walks as well.
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_D));
    InputSnapshot s = Frame();
    EXPECT_TRUE(s.navigation.right);
    EXPECT_EQ(s.axisHorizontal, 1.0f);
    // A press not yet handed over when the window loses focus is dropped.
    input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE));
    input.ReleaseAll();
    EXPECT_FALSE(Frame().navigation.Any());
}

TEST_F(DesktopInput, OnlyInputIsTakenAndOnlyPressesWake) {
    // Keys by position: the key under W is W on every layout.
    EXPECT_TRUE(input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_q)));
    EXPECT_EQ(Frame().axisHorizontal, -1.0f);
    EXPECT_FALSE(input.HandleEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_a))) << "not a movement key";
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(input.HandleEvent(window));

    struct Case {
        const char* name;
        SDL_Event event;
        bool wakes;
    };
    const Case cases[] = {
        {"a click", Button(SDL_MOUSEBUTTONDOWN, 1, 1), true},
        {"a click SDL made from a finger", Button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false},
        {"a release", Button(SDL_MOUSEBUTTONUP, 1, 1), false},
        {"a tap", Finger(SDL_FINGERDOWN, 1, 1, 0.5f, 0.5f), true},
        {"a key", Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), true},
        {"a held key repeating", Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE, 0, 1), false},
        {"F11 (full screen)", Key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11), false},
        {"Alt+Enter (full screen)", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), false},
        {"Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN), true},
        {"a move", Motion(5, 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlInput::IsWakeGesture(c.event), c.wakes) << c.name;
}

// The hurt pulse on a pad: SDL's virtual controllers stand in for real ones,
// one with motors and one without.
struct RumbleLog {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

int SDLCALL RecordRumble(void* user, Uint16 low, Uint16 high) {
    auto* log = static_cast<RumbleLog*>(user);
    ++log->calls;
    log->low = low;
    log->high = high;
    return 0;
}

TEST(DesktopRumble, APadThatCanRumbleIsTheMotorAndOneThatCannotIsNone) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL game controllers: " << SDL_GetError();
    for (bool motors : {true, false}) {
        SCOPED_TRACE(motors ? "with motors" : "without motors");
        SdlInput input;
        SdlRumble rumble(input);
        EXPECT_FALSE(rumble.CanVibrate()) << "no pad yet";
        rumble.Pulse(40);  // nothing to rumble: nothing happens

        RumbleLog log;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Mossglade test pad";
        desc.userdata = &log;
        if (motors) desc.Rumble = &RecordRumble;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        // The pad arrives as the host sees one arrive.
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = device;
        input.HandleEvent(added);
        ASSERT_NE(input.Controller(), nullptr);
        EXPECT_EQ(rumble.CanVibrate(), motors);
        rumble.Pulse(40);
        if (motors) {
            EXPECT_EQ(log.calls, 1);
            EXPECT_EQ(log.low, SdlRumble::LowStrength);
            EXPECT_EQ(log.high, SdlRumble::HighStrength);
        } else {
            EXPECT_EQ(log.calls, 0);
        }
        SDL_Event removed{};
        removed.type = SDL_CONTROLLERDEVICEREMOVED;
        removed.cdevice.which = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(input.Controller()));
        input.HandleEvent(removed);
        SDL_JoystickDetachVirtual(device);
        EXPECT_FALSE(rumble.CanVibrate()) << "the pad went away";
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

#endif  // MG_DESKTOP_INPUT
