// The on-screen stick: its two discs, touch and mouse rules, the 70-unit
// clamp, the dead zone, hiding on release, the same feel at every screen size
// and a longer travel when asked for. At 1920 × 1080 a UI unit is a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/Joystick.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "support/SceneStepper.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.BaseInput().screenWidth = 1920;
        host.BaseInput().screenHeight = 1080;
        root = scene.CreateObject("UI")->AddBehaviour<UIRoot>();
        SceneObject* obj = scene.CreateObject("Joystick", &root->Object());
        stick = obj->AddBehaviour<Joystick>();
        host.Step();  // start steps
    }
    // One frame with exactly these touches.
    void Touches(std::vector<Touch> touches) {
        host.SetScript([touches](std::uint64_t, InputSnapshot& in) { in.touches = touches; });
        host.Step();
        host.SetScript(nullptr);
    }
    void Mouse(bool down, bool held, Vec2 at) {
        host.BaseInput().mouseHeld = held;
        host.BaseInput().mousePosition = at;
        host.SetScript([down](std::uint64_t, InputSnapshot& in) { in.mouseDown = down; });
        host.Step();
        host.SetScript(nullptr);
    }
    bool Shown() const {
        return stick->BaseRect()->Object().ActiveSelf() && stick->KnobRect()->Object().ActiveSelf();
    }
    bool Hidden() const {
        return !stick->BaseRect()->Object().ActiveSelf() && !stick->KnobRect()->Object().ActiveSelf();
    }
    Vec2 KnobCenter() const { return *stick->KnobRect()->ScreenCenter(); }

    Scene scene;
    SceneStepper host{scene, 1.0f / 60.0f};
    UIRoot* root = nullptr;
    Joystick* stick = nullptr;
};

}  // namespace

TEST_F(JoystickTest, BuildsTwoHiddenDiscsThatTakeNoClicks) {
    SceneObject& obj = stick->Object();
    ASSERT_NE(obj.GetBehaviour<Widget>(), nullptr);
    ASSERT_EQ(obj.Children().size(), 2u);
    EXPECT_EQ(obj.Children()[0]->Name(), "JoystickBase");
    EXPECT_EQ(obj.Children()[1]->Name(), "JoystickKnob") << "the knob comes later, drawn over the base";
    EXPECT_EQ(stick->BaseRect()->sizeDelta, Vec2(140, 140));
    EXPECT_EQ(stick->KnobRect()->sizeDelta, Vec2(64, 64));
    EXPECT_EQ(stick->BaseImage()->sprite, SpriteFactory::RoundedRect({1, 1, 1, 0.2f}, 128, 128, 0.5f));
    EXPECT_EQ(stick->KnobImage()->sprite, SpriteFactory::RoundedRect({1, 1, 1, 0.55f}, 96, 96, 0.5f));
    EXPECT_FALSE(stick->BaseImage()->hitTarget);
    EXPECT_FALSE(stick->KnobImage()->hitTarget);
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(stick->IsActive());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, AFingerDeflectsUpTo70PixelsAndLiftingHidesIt) {
    Touches({{3, TouchPhase::Began, {200, 300}}});
    EXPECT_TRUE(stick->IsActive());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0)) << "no deflection in the touch-down frame";
    EXPECT_EQ(*stick->BaseRect()->ScreenCenter(), Vec2(200, 300));
    EXPECT_EQ(KnobCenter(), Vec2(200, 300));

    struct Case {
        Vec2 finger;
        Vec2 direction;
        Vec2 knob;
    };
    const Case cases[] = {
        {{235, 300}, {0.5f, 0}, {235, 300}},   // half the radius
        {{340, 300}, {1, 0}, {270, 300}},      // 140 px out: the knob stops at 70
        {{200, 230}, {0, -1}, {200, 230}},     // exactly 70 down
        {{158, 356}, {-0.6f, 0.8f}, {158, 356}},
        {{200, 300 + 1000}, {0, 1}, {200, 370}},
        {{208, 300}, {0, 0}, {208, 300}},      // inside the dead zone: cut, though drawn off centre
        {{205, 305}, {0, 0}, {205, 305}},
    };
    for (const Case& c : cases) {
        Touches({{3, TouchPhase::Moved, c.finger}});
        EXPECT_NEAR(stick->Direction().x, c.direction.x, 1e-2f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(stick->Direction().y, c.direction.y, 1e-2f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(KnobCenter().x, c.knob.x, 0.5f);
        EXPECT_NEAR(KnobCenter().y, c.knob.y, 0.5f);
        EXPECT_LE(stick->Direction().Magnitude(), 1.0f + 1e-6f);
    }
    // 8.5 px is just outside the 8.4 px dead zone.
    Touches({{3, TouchPhase::Stationary, {208.5f, 300}}});
    EXPECT_NEAR(stick->Direction().x, 8.5f / 70.0f, 1e-6f);

    Touches({{3, TouchPhase::Ended, {208.5f, 300}}});
    EXPECT_TRUE(Hidden()) << "both discs go in the frame of the lift";
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    EXPECT_FALSE(stick->IsActive());

    // A cancelled touch ends it the same way.
    Touches({{4, TouchPhase::Began, {100, 100}}});
    Touches({{4, TouchPhase::Moved, {150, 100}}});
    Touches({{4, TouchPhase::Canceled, {150, 100}}});
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, OnlyAFirstFingerInTheLeft60PercentTakesIt) {
    Touches({{1, TouchPhase::Began, {1152, 100}}});  // x = 0.6 × 1920
    EXPECT_FALSE(stick->IsActive());
    EXPECT_TRUE(Hidden());
    Touches({{1, TouchPhase::Moved, {300, 100}}});
    EXPECT_FALSE(stick->IsActive()) << "a finger from the right stays ignored when it slides left";

    Touches({{2, TouchPhase::Began, {1151, 1070}}});  // any height will do
    EXPECT_TRUE(stick->IsActive());
    // A second finger neither takes the stick nor moves it.
    Touches({{2, TouchPhase::Stationary, {1151, 1070}}, {5, TouchPhase::Began, {100, 100}}});
    Touches({{2, TouchPhase::Stationary, {1151, 1070}}, {5, TouchPhase::Moved, {160, 100}}});
    EXPECT_EQ(*stick->BaseRect()->ScreenCenter(), Vec2(1151, 1070));
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    Touches({{5, TouchPhase::Ended, {160, 100}}});
    EXPECT_TRUE(stick->IsActive()) << "the other finger's lift does not end it";
    Touches({{2, TouchPhase::Moved, {1081, 1070}}});
    EXPECT_NEAR(stick->Direction().x, -1.0f, 1e-6f);
}

TEST_F(JoystickTest, TheMouseStartsItOnlyInTheLowerThreeQuartersOfTheStrip) {
    Mouse(true, true, {100, 810});  // y = 0.75 × 1080: the top quarter
    EXPECT_FALSE(stick->IsActive());
    Mouse(false, true, {150, 810});
    EXPECT_FALSE(stick->IsActive()) << "holding without a fresh press does nothing";
    Mouse(false, false, {0, 0});
    Mouse(true, true, {1200, 100});  // right 40 %
    EXPECT_FALSE(stick->IsActive());
    Mouse(false, false, {0, 0});

    Mouse(true, true, {100, 809});
    EXPECT_TRUE(stick->IsActive());
    EXPECT_TRUE(Shown());
    Mouse(false, true, {135, 809});
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-6f);
    // Touches take over the frame: the mouse is not read while a finger is
    // down, so its release is not seen until the finger is gone.
    host.BaseInput().mouseHeld = false;
    Touches({{9, TouchPhase::Began, {1300, 100}}});
    EXPECT_TRUE(stick->IsActive());
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-6f);
    Mouse(false, false, {135, 809});
    EXPECT_FALSE(stick->IsActive()) << "released";
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

TEST_F(JoystickTest, DiscsAreLaidOutAtThePointerInScreenPixels) {
    Touches({{1, TouchPhase::Began, {300, 200}}});
    Touches({{1, TouchPhase::Moved, {300, 240}}});
    root->Layout(1920, 1080);
    const float s = root->Scale();
    EXPECT_NEAR(stick->BaseRect()->Rect().Center().x, 300.0f, 1e-3f);
    EXPECT_NEAR(stick->BaseRect()->Rect().Center().y, 200.0f, 1e-3f);
    EXPECT_NEAR(stick->BaseRect()->Rect().Width(), 140.0f * s, 1e-3f);
    EXPECT_NEAR(stick->KnobRect()->Rect().Center().y, 240.0f, 1e-3f);
    EXPECT_NEAR(stick->KnobRect()->Rect().Width(), 64.0f * s, 1e-3f);
    // Not a hit target: nothing under the stick is blocked by it.
    EXPECT_EQ(root->HitTest({300, 200}), nullptr);
}

// A pointer sample that is not a number (a glitched touch) changes nothing: it
// neither takes the stick nor bends it, and the next good sample carries on.
TEST_F(JoystickTest, APointerPositionThatIsNotANumberIsPassedOver) {
    const float nan = std::nanf("");
    Touches({{1, TouchPhase::Began, {100, nan}}});
    EXPECT_FALSE(stick->IsActive());
    EXPECT_TRUE(Hidden());
    Touches({{1, TouchPhase::Ended, {100, nan}}});

    Touches({{2, TouchPhase::Began, {200, 300}}});
    Touches({{2, TouchPhase::Moved, {235, 300}}});
    Touches({{2, TouchPhase::Moved, {nan, 300}}});
    EXPECT_EQ(stick->Direction(), Vec2(0.5f, 0));
    EXPECT_EQ(KnobCenter(), Vec2(235, 300));
    Touches({{2, TouchPhase::Moved, {200, 265}}});
    EXPECT_EQ(stick->Direction(), Vec2(0, -0.5f));

    Touches({{2, TouchPhase::Ended, {200, 265}}});
    Mouse(true, true, {100, nan});
    EXPECT_FALSE(stick->IsActive());
    Mouse(false, false, {0, 0});
    Mouse(true, true, {100, 100});
    Mouse(false, true, {nan, nan});
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    EXPECT_EQ(KnobCenter(), Vec2(100, 100));
}

// Only a deflection below 0.12 is cut: exactly 0.12 (8.4 px) already steers.
TEST_F(JoystickTest, TheDeadZoneEdgeAlreadySteers) {
    Touches({{1, TouchPhase::Began, {0, 300}}});
    Touches({{1, TouchPhase::Moved, {8.4f, 300}}});
    ASSERT_EQ(8.4f / Joystick::Radius, Joystick::DeadZone) << "the edge is exact in floats";
    EXPECT_EQ(stick->Direction(), Vec2(Joystick::DeadZone, 0));
}

// The travel and the dead zone are UI units, like the discs: the same thumb
// travel (in units) gives the same direction at every screen size, and at
// full deflection the knob's centre sits on the base's rim, neither off the
// disc (a small screen) nor halfway in (a large one).
TEST_F(JoystickTest, TravelAndDeadZoneAreUIUnitsSoTheKnobStaysOnItsDisc) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1280, 720}, {1920, 1080}, {3840, 2160}, {2532, 1170} /* 844 × 390 at 3 */, {1024, 768}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        host.BaseInput().screenWidth = size.w;
        host.BaseInput().screenHeight = size.h;
        const float s = UIRoot::ScaleFor(size.w, size.h);
        const Vec2 at{0.2f * static_cast<float>(size.w), 0.4f * static_cast<float>(size.h)};
        Touches({{1, TouchPhase::Began, at}});

        struct Case {
            Vec2 units;  // finger offset from where it came down, UI units
            Vec2 direction;
            float knobUnits;  // the knob's distance from the base's centre
        };
        const Case cases[] = {
            {{35, 0}, {0.5f, 0}, 35},
            {{0, -70}, {0, -1}, 70},
            {{-300, 0}, {-1, 0}, 70},  // the knob stops at the rim
            {{42, 56}, {0.6f, 0.8f}, 70},
            {{8, 0}, {0, 0}, 8},       // inside the 8.4-unit dead zone: cut, drawn off centre
            {{9, 0}, {9.0f / 70.0f, 0}, 9},
        };
        for (const Case& c : cases) {
            Touches({{1, TouchPhase::Moved, at + c.units * s}});
            EXPECT_NEAR(stick->Direction().x, c.direction.x, 1e-4f) << c.units.x << "," << c.units.y;
            EXPECT_NEAR(stick->Direction().y, c.direction.y, 1e-4f) << c.units.x << "," << c.units.y;
            EXPECT_NEAR((KnobCenter() - at).Magnitude(), c.knobUnits * s, 1e-2f) << c.units.x << "," << c.units.y;
        }
        root->Layout(size.w, size.h);
        const ScreenRect base = stick->BaseRect()->Rect();
        EXPECT_NEAR(base.Width() * 0.5f, Joystick::Radius * s, 1e-2f) << "the knob's full travel ends on the rim";
        EXPECT_NEAR(base.Center().x, at.x, 1e-2f);
        Touches({{1, TouchPhase::Ended, at}});
        EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    }
}

// A longer travel (the "long stick" preference): full speed further out, the
// dead zone and the base disc growing with it; a travel that is not a positive
// number leaves the designed 70.
TEST_F(JoystickTest, ALongerTravelNeedsAFartherDragAndWidensTheDeadZoneAndTheDisc) {
    stick->travel = 120.0f;
    EXPECT_NEAR(stick->DeadZoneUnits(), 14.4f, 1e-4f);
    Touches({{1, TouchPhase::Began, {300, 300}}});
    EXPECT_EQ(stick->BaseRect()->sizeDelta, Vec2(240, 240));
    EXPECT_EQ(stick->KnobRect()->sizeDelta, Vec2(64, 64)) << "the knob keeps its size";
    const struct {
        float dx;
        float direction;
    } cases[] = {{60, 0.5f}, {70, 70.0f / 120.0f}, {120, 1}, {500, 1}, {14, 0}, {15, 0.125f}};
    for (const auto& c : cases) {
        Touches({{1, TouchPhase::Moved, {300 + c.dx, 300}}});
        EXPECT_NEAR(stick->Direction().x, c.direction, 1e-5f) << c.dx;
    }
    EXPECT_NEAR(KnobCenter().x, 300.0f + 15.0f, 1e-3f) << "the last case";
    Touches({{1, TouchPhase::Moved, {900, 300}}});
    EXPECT_NEAR(KnobCenter().x, 420.0f, 1e-3f);
    Touches({{1, TouchPhase::Ended, {900, 300}}});

    for (float bad : {0.0f, -5.0f, std::nanf(""), INFINITY}) {
        stick->travel = bad;
        Touches({{2, TouchPhase::Began, {300, 300}}});
        Touches({{2, TouchPhase::Moved, {335, 300}}});
        EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-5f) << bad;
        EXPECT_EQ(stick->BaseRect()->sizeDelta, Vec2(140, 140)) << bad;
        Touches({{2, TouchPhase::Ended, {335, 300}}});
    }
}

// Read once a frame, by whoever asks first: a reader's Refresh() and the
// stick's own frame step do not read the same frame twice, and a stick that
// is switched off is not read at all.
TEST_F(JoystickTest, RefreshReadsEachFrameOnce) {
    int frames = 0;
    float x = 100.0f;
    host.SetScript([&](std::uint64_t, InputSnapshot& in) {
        in.touches.push_back({1, frames++ == 0 ? TouchPhase::Began : TouchPhase::Moved, {x, 100}});
    });
    host.Step();
    x = 135.0f;
    host.Step();
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-6f);
    // Within the same frame, a second read of a later position changes nothing.
    scene.MutableInput().touches = {{1, TouchPhase::Moved, {170, 100}}};
    stick->Refresh();
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-6f) << "this frame was read already";
    x = 170.0f;
    stick->enabled = false;
    host.Step();
    stick->Refresh();
    EXPECT_NEAR(stick->Direction().x, 0.5f, 1e-6f) << "switched off, it is not read";
    stick->enabled = true;
    host.Step();
    EXPECT_NEAR(stick->Direction().x, 1.0f, 1e-6f);
    host.SetScript(nullptr);
}
