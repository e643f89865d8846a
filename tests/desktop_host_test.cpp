// The host rules without a window (platform/input, shared by the desktop and
// the web page; the web's own are in web_host_test.cpp):
// - the movement axes: which keys make which direction, letting go of
//   everything when the window loses focus, and keys winning over a game pad
//   (MoveAxes; SdlInput feeds it from SDL key events, and the desktop smoke
//   test walks the hero with real events);
// - a long frame cut into short steps, the input's presses in the first only
//   (FrameSteps; both hosts' loops run it through FrameSteps::Play).

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/input/FrameSteps.h"
#include "platform/input/MoveAxes.h"
#include "platform/input/NavigationInput.h"

namespace {

using Key = MoveAxes::Key;

// Keys held together and the axes they should give: h is compared with Keys().x and v with
// Keys().y, with right and up positive.
struct HeldCase {
    std::string name;
    std::initializer_list<Key> held;
    float h, v;
};

// Each row starts from a fresh MoveAxes, so no key carries over from the row before. Opposite keys
// cancel, and two keys for one direction count once: A with Left gives -1, not -2.
TEST(DesktopMoveAxes, HeldKeysMakeTheDirection) {
    const HeldCase cases[] = {
        {"nothing", {}, 0.0f, 0.0f},
        {"W", {Key::W}, 0.0f, 1.0f},
        {"Down arrow", {Key::Down}, 0.0f, -1.0f},
        {"A", {Key::A}, -1.0f, 0.0f},
        {"Right arrow", {Key::Right}, 1.0f, 0.0f},
        {"W and D: diagonal, each axis full (the hero normalises)", {Key::W, Key::D}, 1.0f, 1.0f},
        {"A and Left: one direction, not two", {Key::A, Key::Left}, -1.0f, 0.0f},
        {"A and D cancel", {Key::A, Key::D}, 0.0f, 0.0f},
        {"W and the Down arrow cancel", {Key::W, Key::Down}, 0.0f, 0.0f},
        {"all eight", {Key::W, Key::A, Key::S, Key::D, Key::Up, Key::Left, Key::Down, Key::Right}, 0.0f, 0.0f},
    };
    for (const HeldCase& c : cases) {
        MoveAxes axes;
        for (Key k : c.held) axes.Set(k, true);
        Vec2 keys = axes.Keys();
        EXPECT_EQ(keys.x, c.h) << c.name;
        EXPECT_EQ(keys.y, c.v) << c.name;
        // AnyHeld is about keys, not movement: A with D gives a zero direction and still counts as
        // held, so it can't be derived from Keys().
        EXPECT_EQ(axes.AnyHeld(), c.held.size() > 0) << c.name;
    }
}

// W and Up both mean up, so the state has to be kept per key: letting go of W may not clear what
// Up still holds.
TEST(DesktopMoveAxes, ADirectionStaysHeldWhileEitherOfItsKeysIs) {
    MoveAxes axes;
    axes.Set(Key::W, true);
    axes.Set(Key::Up, true);
    axes.Set(Key::W, false);
    EXPECT_EQ(axes.Keys().y, 1.0f) << "Up is still held";
    // If presses were counted instead of kept as on or off, this second press of Up would leave
    // the axis at 1 after the single release below.
    axes.Set(Key::Up, true);  // a key repeat changes nothing
    axes.Set(Key::Up, false);
    EXPECT_EQ(axes.Keys().y, 0.0f);
    axes.Set(Key::S, false);  // a release never seen pressed (pressed in another window)
    EXPECT_EQ(axes.Keys().y, 0.0f);
    EXPECT_FALSE(axes.AnyHeld());
}

// One key on each axis is held, so the test sees ReleaseAll clear both. A key let go while another
// window has the focus may never be reported here, and the hero would walk on.
TEST(DesktopMoveAxes, FocusLossLetsGoOfEveryKey) {
    MoveAxes axes;
    axes.Set(Key::D, true);
    axes.Set(Key::Up, true);
    axes.ReleaseAll();
    EXPECT_EQ(axes.Keys().x, 0.0f);
    EXPECT_EQ(axes.Keys().y, 0.0f);
    EXPECT_FALSE(axes.AnyHeld());
    // Back in the window, a fresh press walks again.
    axes.Set(Key::D, true);
    // ReleaseAll forgets the keys without blocking them: D was down before it and works again at
    // its next press.
    EXPECT_EQ(axes.Keys().x, 1.0f);
}

// The three sources in order of priority, and the vector Combine should return. An empty {} stands
// for a source at rest.
struct CombineCase {
    std::string name;
    Vec2 keys, dpad, stick, expected;
};

// The winning source is taken whole, not axis by axis: key right (1, 0) with the stick at (0, 0.6)
// gives (1, 0), not (1, 0.6). A source at rest gives way to the next one.
TEST(DesktopMoveAxes, KeysWinOverThePadAndTheDpadOverTheStick) {
    const CombineCase cases[] = {
        {"nothing in use", {}, {}, {}, {0.0f, 0.0f}},
        {"stick alone, half way", {}, {}, {0.5f, -0.25f}, {0.5f, -0.25f}},
        {"d-pad alone", {}, {-1.0f, 0.0f}, {}, {-1.0f, 0.0f}},
        {"key right with the stick resting up: no diagonal", {1.0f, 0.0f}, {}, {0.0f, 0.6f}, {1.0f, 0.0f}},
        {"key left against the stick pushed right", {-1.0f, 0.0f}, {}, {1.0f, 0.0f}, {-1.0f, 0.0f}},
        {"key up over the d-pad's left", {0.0f, 1.0f}, {-1.0f, 0.0f}, {}, {0.0f, 1.0f}},
        {"d-pad down over the stick's right", {}, {0.0f, -1.0f}, {0.9f, 0.0f}, {0.0f, -1.0f}},
        {"a stick below the threshold is not in use", {}, {}, {0.005f, -0.005f}, {0.0f, 0.0f}},
        {"out-of-range values are clamped", {}, {}, {3.0f, -2.0f}, {1.0f, -1.0f}},
    };
    for (const CombineCase& c : cases) {
        // Clamping works on each axis by itself and keeps partial tilt: (3, -2) becomes (1, -1),
        // while (0.5, -0.25) comes back unchanged.
        Vec2 got = MoveAxes::Combine(c.keys, c.dpad, c.stick);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.name;
    }
}

// --- FrameSteps -------------------------------------------------------------------

struct PlanCase {
    std::string name;
    // Seconds as a host's clock might report them, bad values included.
    float elapsed;
    // At least 1 in each row: a frame in which no time passed still gets its step.
    int count;
    float step;
};

TEST(DesktopFrameSteps, LongFramesAreCutIntoShortStepsAndCapped) {
    // The cap rows take their length from the constant, but their count of ten is written out and
    // has to be checked again when MaxTotal or MaxStep changes.
    const float third = FrameSteps::MaxTotal;
    const PlanCase cases[] = {
        {"a 60 Hz frame is one step", 1.0f / 60.0f, 1, 1.0f / 60.0f},
        {"exactly the longest step", FrameSteps::MaxStep, 1, FrameSteps::MaxStep},
        {"a 20 Hz frame: two steps", 0.05f, 2, 0.025f},
        {"a 10 Hz frame: three steps", 0.1f, 3, 0.1f / 3.0f},
        {"the cap itself: ten steps", third, 10, third / 10.0f},
        {"a debugger stop of ten seconds: the cap, in ten steps", 10.0f, 10, third / 10.0f},
        {"infinity", INFINITY, 10, third / 10.0f},
        {"zero: drawn, nothing moves", 0.0f, 1, 0.0f},
        {"a clock that went backwards", -0.5f, 1, 0.0f},
        {"not a number", NAN, 1, 0.0f},
    };
    for (const PlanCase& c : cases) {
        // NAN is false in every ordered comparison, so For has to turn it into a step of 0 s
        // itself; a NAN in plan.step would fail the checks below.
        FrameSteps::Plan plan = FrameSteps::For(c.elapsed);
        EXPECT_EQ(plan.count, c.count) << c.name;
        EXPECT_NEAR(plan.step, c.step, 1e-6f) << c.name;
        // These two limits hold for every row, whatever its expected values. The margins allow for
        // float rounding, as ten times a tenth of the cap need not give the cap exactly.
        EXPECT_LE(plan.step, FrameSteps::MaxStep + 1e-6f) << c.name;
        EXPECT_LE(plan.step * static_cast<float>(plan.count), third + 1e-5f) << c.name;
    }
}

// KeepHeldOnly edits the snapshot in place, turning the input of one step into the input of the
// next: states such as a held button, the pointer's position and the axes stay, while one-time
// events go.
TEST(DesktopFrameSteps, LaterStepsKeepWhatIsHeldAndDropThePressesAndReleases) {
    InputSnapshot s;
    s.mouseDown = true;
    s.mouseHeld = true;
    s.mouseUp = true;
    s.mousePosition = {10.0f, 20.0f};
    s.axisHorizontal = -1.0f;
    s.axisVertical = 0.5f;
    // One finger in each phase, with its x one above its id, so the checks below can tell which
    // fingers are left and that each kept its own position.
    s.touches = {{0, TouchPhase::Began, {1, 1}},      {1, TouchPhase::Moved, {2, 2}},
                 {2, TouchPhase::Stationary, {3, 3}}, {3, TouchPhase::Ended, {4, 4}},
                 {4, TouchPhase::Canceled, {5, 5}}};
    FrameSteps::KeepHeldOnly(s);
    EXPECT_FALSE(s.mouseDown) << "a click must not click again in the next step";
    EXPECT_FALSE(s.mouseUp);
    EXPECT_TRUE(s.mouseHeld);
    EXPECT_EQ(s.mousePosition.x, 10.0f);
    EXPECT_EQ(s.axisHorizontal, -1.0f) << "the hero keeps walking through every step";
    EXPECT_EQ(s.axisVertical, 0.5f);
    // ASSERT rather than EXPECT, because the loop below indexes three touches and must not run on
    // a shorter list.
    ASSERT_EQ(s.touches.size(), 3u) << "ended and cancelled fingers are gone after their step";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].fingerId, i);
        // Began has to become Stationary, or the same tap would start again in the next step; a
        // Moved finger has likewise already reported its move.
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].phase, TouchPhase::Stationary);
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].position.x, static_cast<float>(i + 1));
    }
}

TEST(DesktopFrameSteps, PlayHandsThePressesToTheFirstStepOnly) {
    // A stalled frame of 0.1 s in which the player tapped PLAY, clicked and
    // kept walking: three steps, one click, one tap, the walk in all three.
    InputSnapshot s;
    s.mouseDown = true;
    s.mouseHeld = true;
    s.axisHorizontal = 1.0f;
    s.touches = {{0, TouchPhase::Began, {1, 1}}, {1, TouchPhase::Ended, {2, 2}}};
    // What one step was given. The values are copied inside the callback, so the record holds
    // whatever becomes of the referenced snapshot between steps.
    struct Seen {
        float seconds;
        bool mouseDown;
        bool mouseHeld;
        float axis;
        std::vector<TouchPhase> phases;
    };
    std::vector<Seen> seen;
    // For cuts 0.1 s into three steps; Play calls the lambda once for each, in order, and returns
    // how many it ran.
    int count = FrameSteps::Play(FrameSteps::For(0.1f), s, [&](float seconds, const InputSnapshot& in) {
        Seen one{seconds, in.mouseDown, in.mouseHeld, in.axisHorizontal, {}};
        for (const Touch& t : in.touches) one.phases.push_back(t.phase);
        seen.push_back(one);
    });
    ASSERT_EQ(count, 3);
    ASSERT_EQ(seen.size(), 3u);
    float total = 0.0f;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        total += seen[i].seconds;
        EXPECT_EQ(seen[i].mouseDown, i == 0) << "step " << i;
        EXPECT_TRUE(seen[i].mouseHeld) << "step " << i;
        EXPECT_EQ(seen[i].axis, 1.0f) << "step " << i;
        // Finger 0 goes from Began to Stationary, while finger 1 is seen as Ended once and then is
        // gone, so the list shrinks from two phases to one.
        auto expected = i == 0 ? std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}
                               : std::vector<TouchPhase>{TouchPhase::Stationary};
        EXPECT_EQ(seen[i].phases, expected) << "step " << i;
    }
    // This frame is shorter than MaxTotal, so no time may be lost by cutting it.
    EXPECT_NEAR(total, 0.1f, 1e-6f) << "the steps add up to the frame";

    InputSnapshot quiet;
    quiet.mouseDown = true;
    int one = FrameSteps::Play(FrameSteps::For(1.0f / 60.0f), quiet, [&](float, const InputSnapshot& in) {
        EXPECT_TRUE(in.mouseDown) << "a short frame is one step with its press";
    });
    // The check on mouseDown sits inside the lambda and would pass unseen if Play never called it;
    // this count shows that it ran.
    EXPECT_EQ(one, 1);
}

}  // namespace

// --- Screens by key and pad: NavigationInput -------------------------------------

namespace {

using Action = NavigationInput::Action;

// Fill hands over the waiting presses and empties the queue in n, so a second Take without new
// input in between gives nothing.
NavigationPresses Take(NavigationInput& n) {
    NavigationPresses out;
    n.Fill(out);
    return out;
}

}  // namespace

// The codes are the browser's KeyboardEvent.code values and must match exactly, case included:
// KeyP pauses, while keyp is unknown.
TEST(NavigationInput, KeyCodesNameTheScreensActionsAndNothingElse) {
    struct Case {
        const char* code;
        bool known;
        // Compared only when known is true; in the other rows Up is just a filler.
        Action action;
    };
    const Case cases[] = {
        {"ArrowUp", true, Action::Up},       {"KeyW", true, Action::Up},         {"ArrowDown", true, Action::Down},
        {"KeyS", true, Action::Down},        {"ArrowLeft", true, Action::Left},  {"KeyA", true, Action::Left},
        {"ArrowRight", true, Action::Right}, {"KeyD", true, Action::Right},      {"Enter", true, Action::Confirm},
        {"NumpadEnter", true, Action::Confirm}, {"Space", true, Action::Confirm}, {"Escape", true, Action::Back},
        {"KeyP", true, Action::Pause},       {"KeyQ", false, Action::Up},        {"", false, Action::Up},
        {"F11", false, Action::Up},          {"keyp", false, Action::Up},
    };
    for (const Case& c : cases) {
        // Preset to Back so that a lookup returning true without setting got fails in each known
        // row but Escape's, where Back is the answer.
        Action got = Action::Back;
        EXPECT_EQ(NavigationInput::ActionOfKeyCode(c.code, got), c.known) << c.code;
        if (c.known) {
            EXPECT_EQ(got, c.action) << c.code;
        }
    }
}

TEST(NavigationInput, PressesAreHandedOverOnceAndRepeatsOnlyMoveTheFocus) {
    NavigationInput n;
    n.Press(Action::Down);
    n.Press(Action::Confirm);
    NavigationPresses first = Take(n);
    EXPECT_TRUE(first.down && first.confirm);
    EXPECT_FALSE(first.up || first.left || first.right || first.back || first.pause);
    EXPECT_FALSE(Take(n).Any()) << "handed over once";

    // Holding a key: its auto-repeat walks a list, but never presses again.
    n.Press(Action::Down, true);
    // The second argument marks an auto-repeat. If these three obeyed it, a key still held from
    // one screen could act on the next.
    n.Press(Action::Confirm, true);
    n.Press(Action::Back, true);
    n.Press(Action::Pause, true);
    NavigationPresses repeats = Take(n);
    EXPECT_TRUE(repeats.down);
    EXPECT_FALSE(repeats.confirm || repeats.back || repeats.pause);

    // A real press is queued first, so that Clear has something to drop.
    n.Press(Action::Pause);
    n.Clear();
    EXPECT_FALSE(Take(n).Any()) << "dropped when the player goes away";
}

// SetPadButtons takes the full set of buttons now down, as a bit mask, and compares it with the
// set before: a bit that was off and is now on makes a press.
TEST(NavigationInput, APadButtonPressesWhenItGoesDown) {
    NavigationInput n;
    n.SetPadButtons(NavigationInput::PadA | NavigationInput::PadRight);
    NavigationPresses p = Take(n);
    EXPECT_TRUE(p.confirm && p.right);
    n.SetPadButtons(NavigationInput::PadA | NavigationInput::PadRight);
    EXPECT_FALSE(Take(n).Any()) << "held, not pressed again";
    // Right stays down, A is let go, and Start and B are new, so only pause and back come out: a
    // release makes no press.
    n.SetPadButtons(NavigationInput::PadRight | NavigationInput::PadStart | NavigationInput::PadB);
    p = Take(n);
    EXPECT_TRUE(p.pause && p.back);
    EXPECT_FALSE(p.right || p.confirm);
    // With nothing left down, every bit of the next mask counts as newly pressed.
    n.SetPadButtons(0);
    n.SetPadButtons(NavigationInput::PadUp | NavigationInput::PadDown | NavigationInput::PadLeft | (1u << 3));
    p = Take(n);
    EXPECT_TRUE(p.up && p.down && p.left);
    EXPECT_FALSE(p.confirm || p.back || p.pause || p.right) << "other buttons work no screen";
}

// Navigation presses travel in the snapshot and follow the rule for clicks; a pause seen by two
// steps of one frame could be undone by the second.
TEST(NavigationInput, OnlyTheFirstOfALongFramesStepsSeesThePresses) {
    InputSnapshot in;
    in.navigation.pause = true;
    in.navigation.confirm = true;
    std::vector<bool> seen;
    FrameSteps::Play(FrameSteps::For(0.2f), in, [&](float, const InputSnapshot& s) {
        seen.push_back(s.navigation.Any());
    });
    // With a single step the loop below would check nothing, so the frame must really have been
    // cut.
    ASSERT_GT(seen.size(), 1u);
    EXPECT_TRUE(seen.front());
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_FALSE(seen[i]) << i;
}
