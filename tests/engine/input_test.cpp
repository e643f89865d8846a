// The rules every host shares for turning device events into the game's input
// (platform/input), tested without a window or a browser:
// - touch phases: one phase per finger per frame, two phases in one frame
//   split across frames, the game's finger numbers whatever the device calls
//   its fingers (SDL's 64-bit ids on several devices, the browser's small
//   identifiers), and every finger cancelled on focus loss (TouchPhases);
// - mouse edges: one press or release per frame, each where it happened, and
//   a press cut short by focus loss let go away from every widget (MouseEdges);
// - the movement axes: which keys make which direction, letting go of
//   everything when the window loses focus, and keys winning over a game pad
//   (MoveAxes);
// - a long frame cut into short steps, the input's presses in the first only
//   (FrameSteps; both hosts' loops run it through FrameSteps::Play);
// - the presses that work the screens: web key codes, a pad's button edges,
//   repeats for directions only (NavigationInput).
// How the desktop turns SDL events into these is in desktop_host_test.cpp;
// the desktop smoke test and the web end-to-end test drive them for real.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/FrameSteps.h"
#include "platform/input/MouseEdges.h"
#include "platform/input/MoveAxes.h"
#include "platform/input/NavigationInput.h"
#include "platform/input/TouchPhases.h"

namespace {

using Key = MoveAxes::Key;

struct HeldCase {
    std::string name;
    std::initializer_list<Key> held;
    float h, v;
};

TEST(MoveAxes, HeldKeysMakeTheDirection) {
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
        EXPECT_EQ(axes.AnyHeld(), c.held.size() > 0) << c.name;
    }
}

TEST(MoveAxes, ADirectionStaysHeldWhileEitherOfItsKeysIs) {
    MoveAxes axes;
    axes.Set(Key::W, true);
    axes.Set(Key::Up, true);
    axes.Set(Key::W, false);
    EXPECT_EQ(axes.Keys().y, 1.0f) << "Up is still held";
    axes.Set(Key::Up, true);  // a key repeat changes nothing
    axes.Set(Key::Up, false);
    EXPECT_EQ(axes.Keys().y, 0.0f);
    axes.Set(Key::S, false);  // a release never seen pressed (pressed in another window)
    EXPECT_EQ(axes.Keys().y, 0.0f);
    EXPECT_FALSE(axes.AnyHeld());
}

TEST(MoveAxes, FocusLossLetsGoOfEveryKey) {
    MoveAxes axes;
    axes.Set(Key::D, true);
    axes.Set(Key::Up, true);
    axes.ReleaseAll();
    EXPECT_EQ(axes.Keys().x, 0.0f);
    EXPECT_EQ(axes.Keys().y, 0.0f);
    EXPECT_FALSE(axes.AnyHeld());
    // Back in the window, a fresh press walks again.
    axes.Set(Key::D, true);
    EXPECT_EQ(axes.Keys().x, 1.0f);
}

struct CombineCase {
    std::string name;
    Vec2 keys, dpad, stick, expected;
};

TEST(MoveAxes, KeysWinOverThePadAndTheDpadOverTheStick) {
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
        Vec2 got = MoveAxes::Combine(c.keys, c.dpad, c.stick);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.name;
    }
}

// --- FrameSteps -------------------------------------------------------------------

struct PlanCase {
    std::string name;
    float elapsed;
    int count;
    float step;
};

TEST(FrameSteps, LongFramesAreCutIntoShortStepsAndCapped) {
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
        FrameSteps::Plan plan = FrameSteps::For(c.elapsed);
        EXPECT_EQ(plan.count, c.count) << c.name;
        EXPECT_NEAR(plan.step, c.step, 1e-6f) << c.name;
        EXPECT_LE(plan.step, FrameSteps::MaxStep + 1e-6f) << c.name;
        EXPECT_LE(plan.step * static_cast<float>(plan.count), third + 1e-5f) << c.name;
    }
}

TEST(FrameSteps, LaterStepsKeepWhatIsHeldAndDropThePressesAndReleases) {
    InputSnapshot s;
    s.mouseDown = true;
    s.mouseHeld = true;
    s.mouseUp = true;
    s.mousePosition = {10.0f, 20.0f};
    s.axisHorizontal = -1.0f;
    s.axisVertical = 0.5f;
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
    ASSERT_EQ(s.touches.size(), 3u) << "ended and cancelled fingers are gone after their step";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].fingerId, i);
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].phase, TouchPhase::Stationary);
        EXPECT_EQ(s.touches[static_cast<std::size_t>(i)].position.x, static_cast<float>(i + 1));
    }
}

TEST(FrameSteps, PlayHandsThePressesToTheFirstStepOnly) {
    // A stalled frame of 0.1 s in which the player tapped PLAY, clicked and
    // kept walking: three steps, one click, one tap, the walk in all three.
    InputSnapshot s;
    s.mouseDown = true;
    s.mouseHeld = true;
    s.axisHorizontal = 1.0f;
    s.touches = {{0, TouchPhase::Began, {1, 1}}, {1, TouchPhase::Ended, {2, 2}}};
    struct Seen {
        float seconds;
        bool mouseDown;
        bool mouseHeld;
        float axis;
        std::vector<TouchPhase> phases;
    };
    std::vector<Seen> seen;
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
        auto expected = i == 0 ? std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}
                               : std::vector<TouchPhase>{TouchPhase::Stationary};
        EXPECT_EQ(seen[i].phases, expected) << "step " << i;
    }
    EXPECT_NEAR(total, 0.1f, 1e-6f) << "the steps add up to the frame";

    InputSnapshot quiet;
    quiet.mouseDown = true;
    int one = FrameSteps::Play(FrameSteps::For(1.0f / 60.0f), quiet, [&](float, const InputSnapshot& in) {
        EXPECT_TRUE(in.mouseDown) << "a short frame is one step with its press";
    });
    EXPECT_EQ(one, 1);
}

// --- TouchPhases ------------------------------------------------------------------

using Kind = TouchPhases::Kind;

// A browser's touch (device 0) with this identifier.
FingerKey Web(std::int64_t identifier) { return {0, identifier}; }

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

// One frame's touches as "id:Phase@x,y" items (the game's finger numbers), in order.
std::vector<std::string> Frame(TouchPhases& phases) {
    std::vector<Touch> touches;
    phases.Build(touches);
    std::vector<std::string> out;
    for (const Touch& t : touches) {
        out.push_back(std::to_string(t.fingerId) + ":" + PhaseName(t.phase) + "@" +
                      std::to_string(static_cast<int>(t.position.x)) + "," +
                      std::to_string(static_cast<int>(t.position.y)));
    }
    return out;
}

using Frames = std::vector<std::vector<std::string>>;

TEST(TouchPhases, DragReportsEachPhaseOnceAndFingerLeavesAfterItsEnd) {
    TouchPhases phases;
    phases.Add(Kind::Start, Web(7), {10, 20});
    phases.Add(Kind::Move, Web(7), {12, 20});  // moved before the first frame: still Began, at the new place
    Frames frames;
    frames.push_back(Frame(phases));
    frames.push_back(Frame(phases));  // nothing happened
    phases.Add(Kind::Move, Web(7), {30, 25});
    phases.Add(Kind::Move, Web(7), {40, 26});
    frames.push_back(Frame(phases));
    phases.Add(Kind::End, Web(7), {41, 27});
    frames.push_back(Frame(phases));
    frames.push_back(Frame(phases));
    EXPECT_EQ(frames, (Frames{{"0:Began@12,20"},
                              {"0:Stationary@12,20"},
                              {"0:Moved@40,26"},
                              {"0:Ended@41,27"},
                              {}}));
    EXPECT_EQ(phases.FingerCount(), 0u);
}

TEST(TouchPhases, TwoPhasesInOneFrameAreSplitAcrossFrames) {
    struct Case {
        const char* name;
        std::vector<std::pair<Kind, Vec2>> events;  // all for one finger, all before the first frame
        Frames expected;
    };
    const std::vector<Case> cases = {
        {"a tap shorter than a frame: press, then release",
         {{Kind::Start, {5, 5}}, {Kind::End, {5, 5}}},
         {{"0:Began@5,5"}, {"0:Ended@5,5"}, {}}},
        {"a quick flick keeps its last move for the frame of the release",
         {{Kind::Start, {5, 5}}, {Kind::Move, {9, 5}}, {Kind::End, {11, 5}}},
         {{"0:Began@9,5"}, {"0:Ended@11,5"}, {}}},
        {"the device cancels a finger it just reported",
         {{Kind::Start, {5, 5}}, {Kind::Cancel, {5, 5}}},
         {{"0:Began@5,5"}, {"0:Canceled@5,5"}, {}}},
        {"two taps of one finger inside a frame come out one after the other",
         {{Kind::Start, {5, 5}}, {Kind::End, {5, 5}}, {Kind::Start, {50, 60}}, {Kind::End, {50, 60}}},
         {{"0:Began@5,5"}, {"0:Ended@5,5"}, {"0:Began@50,60"}, {"0:Ended@50,60"}, {}}},
        {"a second down of a finger already down only moves it",
         {{Kind::Start, {5, 5}}, {Kind::Start, {6, 7}}},
         {{"0:Began@6,7"}, {"0:Stationary@6,7"}}},
    };
    for (const Case& c : cases) {
        TouchPhases phases;
        for (const auto& [kind, position] : c.events) phases.Add(kind, Web(1), position);
        Frames frames;
        for (std::size_t i = 0; i < c.expected.size(); ++i) frames.push_back(Frame(phases));
        EXPECT_EQ(frames, c.expected) << c.name;
    }
}

TEST(TouchPhases, AReusedFingerEndsBeforeItBeginsAgainAndOthersAreNotHeldUp) {
    TouchPhases phases;
    phases.Add(Kind::Start, Web(0), {1, 1});
    phases.Add(Kind::Start, Web(3), {100, 100});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"0:Began@1,1", "1:Began@100,100"}));
    // Identifier 0 lifts and the browser gives it to a new finger at once;
    // identifier 3 moves meanwhile.
    phases.Add(Kind::End, Web(0), {2, 1});
    phases.Add(Kind::Start, Web(0), {300, 40});
    phases.Add(Kind::Move, Web(0), {310, 40});
    phases.Add(Kind::Move, Web(3), {120, 100});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"0:Ended@2,1", "1:Moved@120,100"}));
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"1:Stationary@120,100", "0:Began@310,40"}));
}

// The game numbers fingers the same way on every host, whatever the device
// calls them: the lowest number no finger of this frame holds.
TEST(TouchPhases, FingersAreNumberedFromZeroWhateverTheDeviceCallsThem) {
    constexpr std::int64_t Big = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Low = std::numeric_limits<std::int64_t>::min();
    struct Step {
        std::vector<std::pair<Kind, FingerKey>> events;  // each at (1, 1)
        std::vector<std::string> frame;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"SDL: 64-bit finger ids, negative ones too, on a touch device with a 64-bit id",
         {{{{Kind::Start, {Big, Big}}, {Kind::Start, {Big, -1}}, {Kind::Start, {Big, Low}}},
           {"0:Began@1,1", "1:Began@1,1", "2:Began@1,1"}}}},
        {"SDL: the same finger id on two touch devices is two fingers",
         {{{{Kind::Start, {1, 0}}, {Kind::Start, {2, 0}}}, {"0:Began@1,1", "1:Began@1,1"}},
          {{{Kind::Move, {2, 0}}}, {"0:Stationary@1,1", "1:Moved@1,1"}},
          {{{Kind::End, {1, 0}}}, {"0:Ended@1,1", "1:Stationary@1,1"}},
          {{}, {"1:Stationary@1,1"}}}},
        {"the browser: identifiers that count up are numbered from zero",
         {{{{Kind::Start, Web(41)}, {Kind::Start, Web(42)}}, {"0:Began@1,1", "1:Began@1,1"}},
          {{{Kind::End, Web(41)}, {Kind::End, Web(42)}}, {"0:Ended@1,1", "1:Ended@1,1"}},
          {{{Kind::Start, Web(43)}}, {"0:Began@1,1"}}}},
        {"a number stays taken in the frame that reports its finger's end, and is free the next",
         {{{{Kind::Start, Web(10)}, {Kind::Start, Web(11)}}, {"0:Began@1,1", "1:Began@1,1"}},
          {{{Kind::End, Web(10)}, {Kind::Start, Web(12)}}, {"0:Ended@1,1", "1:Stationary@1,1", "2:Began@1,1"}},
          {{{Kind::Start, Web(13)}}, {"1:Stationary@1,1", "2:Stationary@1,1", "0:Began@1,1"}}}},
    };
    for (const Case& c : cases) {
        TouchPhases phases;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            for (const auto& [kind, key] : c.steps[i].events) phases.Add(kind, key, {1, 1});
            EXPECT_EQ(Frame(phases), c.steps[i].frame) << c.name << ", frame " << i;
        }
    }
}

TEST(TouchPhases, CancelAllCancelsSeenFingersAndForgetsTheRest) {
    TouchPhases phases;
    phases.Add(Kind::Start, Web(1), {10, 10});
    Frame(phases);
    // Attention lost: finger 1 (seen) is cancelled, finger 2 (never seen) and
    // the queued move are dropped.
    phases.Add(Kind::Move, Web(1), {20, 10});
    phases.Add(Kind::Start, Web(2), {50, 50});
    phases.CancelAll();
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"0:Canceled@10,10"}));
    // The cancelled finger lifting later starts nothing and ends nothing.
    phases.Add(Kind::Move, Web(1), {30, 10});
    phases.Add(Kind::End, Web(1), {30, 10});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{}));
    EXPECT_EQ(phases.FingerCount(), 0u);
}

TEST(TouchPhases, EventsOfUnknownFingersAreIgnored) {
    TouchPhases phases;
    phases.Add(Kind::Move, Web(9), {1, 1});
    phases.Add(Kind::End, Web(9), {1, 1});
    phases.Add(Kind::Cancel, Web(8), {1, 1});
    phases.Add(Kind::End, {5, 9}, {1, 1});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{}));
}

// --- MouseEdges -------------------------------------------------------------------

// One frame of the mouse as "down"/"up"/"-" then "held"/"free" and "@x,y".
std::string MouseFrame(MouseEdges& mouse) {
    InputSnapshot s;
    s.mouseDown = s.mouseUp = true;  // stale edges from the last frame must be cleared
    mouse.Build(s);
    std::string edge = s.mouseDown && s.mouseUp ? "both" : s.mouseDown ? "down" : s.mouseUp ? "up" : "-";
    return edge + (s.mouseHeld ? " held@" : " free@") + std::to_string(static_cast<int>(s.mousePosition.x)) + "," +
           std::to_string(static_cast<int>(s.mousePosition.y));
}

TEST(MouseEdges, OneEdgePerFrameEachWhereItHappened) {
    struct Case {
        const char* name;
        std::vector<std::pair<char, Vec2>> events;  // 'm'ove, 'p'ress, 'r'elease, before the first frame
        std::vector<std::string> frames;
    };
    const std::vector<Case> cases = {
        {"nothing yet", {}, {"- free@0,0"}},
        {"moves: the last one counts", {{'m', {5, 6}}, {'m', {7, 8}}}, {"- free@7,8", "- free@7,8"}},
        {"a click shorter than a frame: press, then release",
         {{'p', {10, 10}}, {'r', {10, 10}}},
         {"down held@10,10", "up free@10,10", "- free@10,10"}},
        {"a drag in one frame: the press where it went down, the move and release in the next",
         {{'p', {10, 10}}, {'m', {40, 10}}, {'r', {50, 12}}},
         {"down held@10,10", "up free@50,12", "- free@50,12"}},
        {"a repeated press changes nothing but the place",
         {{'p', {1, 1}}, {'p', {2, 2}}},
         {"down held@1,1", "- held@2,2"}},
        {"a release with nothing held is no edge", {{'r', {3, 3}}}, {"- free@3,3"}},
        {"a double click takes four frames",
         {{'p', {9, 9}}, {'r', {9, 9}}, {'p', {9, 9}}, {'r', {9, 9}}},
         {"down held@9,9", "up free@9,9", "down held@9,9", "up free@9,9", "- free@9,9"}},
    };
    for (const Case& c : cases) {
        MouseEdges mouse;
        for (const auto& [kind, at] : c.events) {
            if (kind == 'm') mouse.Move(at);
            if (kind == 'p') mouse.Press(at);
            if (kind == 'r') mouse.Release(at);
        }
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.frames.size(); ++i) got.push_back(MouseFrame(mouse));
        EXPECT_EQ(got, c.frames) << c.name;
    }
}

TEST(MouseEdges, APressCutShortByLosingFocusIsLetGoAwayFromEveryWidget) {
    // The player presses PLAY and switches tabs before letting go: the
    // release never reaches the page, and the one the host makes up must not
    // land on PLAY.
    MouseEdges mouse;
    mouse.Move({100, 50});
    mouse.Press({100, 50});
    EXPECT_EQ(MouseFrame(mouse), "down held@100,50");
    mouse.Release({100, 50});  // arrived in the same instant as the blur: not reported yet
    mouse.ReleaseAll();
    InputSnapshot s;
    mouse.Build(s);
    EXPECT_TRUE(s.mouseUp);
    EXPECT_FALSE(s.mouseHeld);
    EXPECT_EQ(s.mousePosition.x, MouseEdges::OffScreen.x) << "the release is off screen, over no button";
    EXPECT_EQ(s.mousePosition.y, MouseEdges::OffScreen.y);
    EXPECT_TRUE(s.mousePresent);
    EXPECT_EQ(MouseFrame(mouse), "- free@-100000,-100000") << "one release only, and the pointer stays away";
    mouse.Move({30, 40});
    EXPECT_EQ(MouseFrame(mouse), "- free@30,40") << "the next move puts the pointer back";
}

TEST(MouseEdges, LosingFocusWithoutAHeldButtonMakesNoEdgeAndDropsUnseenPresses) {
    MouseEdges idle;
    idle.Move({5, 5});
    EXPECT_EQ(MouseFrame(idle), "- free@5,5");
    idle.ReleaseAll();
    EXPECT_EQ(MouseFrame(idle), "- free@5,5") << "nothing held, nothing released";

    // A press the game never saw (made in the frame of the blur) is no press.
    MouseEdges unseen;
    unseen.Press({7, 7});
    unseen.ReleaseAll();
    InputSnapshot s;
    unseen.Build(s);
    EXPECT_FALSE(s.mouseDown);
    EXPECT_FALSE(s.mouseUp);
    EXPECT_FALSE(s.mouseHeld);
    EXPECT_EQ(MouseFrame(unseen), "- free@0,0") << "and it does not come back later";

    // Back in the window, the player clicks at once: the press waits for the
    // frame after the made-up release, where it happened.
    MouseEdges back;
    back.Press({4, 4});
    EXPECT_EQ(MouseFrame(back), "down held@4,4");
    back.ReleaseAll();
    back.Move({8, 9});
    back.Press({8, 9});
    EXPECT_EQ(MouseFrame(back), "up free@-100000,-100000");
    EXPECT_EQ(MouseFrame(back), "down held@8,9");
}

}  // namespace

// --- Screens by key and pad: NavigationInput -------------------------------------

namespace {

using Action = NavigationInput::Action;

NavigationPresses Take(NavigationInput& n) {
    NavigationPresses out;
    n.Fill(out);
    return out;
}

}  // namespace

TEST(NavigationInput, KeyCodesNameTheScreensActionsAndNothingElse) {
    struct Case {
        const char* code;
        bool known;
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
    n.Press(Action::Confirm, true);
    n.Press(Action::Back, true);
    n.Press(Action::Pause, true);
    NavigationPresses repeats = Take(n);
    EXPECT_TRUE(repeats.down);
    EXPECT_FALSE(repeats.confirm || repeats.back || repeats.pause);

    n.Press(Action::Pause);
    n.Clear();
    EXPECT_FALSE(Take(n).Any()) << "dropped when the player goes away";
}

// A host keeps one snapshot from frame to frame (the web page does): a press
// is in the frame it was made in and gone from the next, whatever the
// snapshot held before. An Escape that paused must not unpause a frame later.
TEST(NavigationInput, AKeptSnapshotHoldsOnlyThisFramesPresses) {
    NavigationInput n;
    InputSnapshot kept;
    kept.navigation.confirm = true;  // left over from before this frame
    n.Press(Action::Back);
    n.Fill(kept.navigation);
    EXPECT_TRUE(kept.navigation.back);
    EXPECT_FALSE(kept.navigation.confirm) << "last frame's press is not handed over again";
    for (int frame = 1; frame <= 3; ++frame) {
        n.Fill(kept.navigation);
        EXPECT_FALSE(kept.navigation.Any()) << "the one Escape pressed again in frame " << frame;
    }
    n.SetPadButtons(NavigationInput::PadStart);
    n.Fill(kept.navigation);
    EXPECT_TRUE(kept.navigation.pause);
    n.SetPadButtons(NavigationInput::PadStart);
    n.Fill(kept.navigation);
    EXPECT_FALSE(kept.navigation.pause) << "Start held is one press";
}

TEST(NavigationInput, APadButtonPressesWhenItGoesDown) {
    NavigationInput n;
    n.SetPadButtons(NavigationInput::PadA | NavigationInput::PadRight);
    NavigationPresses p = Take(n);
    EXPECT_TRUE(p.confirm && p.right);
    n.SetPadButtons(NavigationInput::PadA | NavigationInput::PadRight);
    EXPECT_FALSE(Take(n).Any()) << "held, not pressed again";
    n.SetPadButtons(NavigationInput::PadRight | NavigationInput::PadStart | NavigationInput::PadB);
    p = Take(n);
    EXPECT_TRUE(p.pause && p.back);
    EXPECT_FALSE(p.right || p.confirm);
    n.SetPadButtons(0);
    n.SetPadButtons(NavigationInput::PadUp | NavigationInput::PadDown | NavigationInput::PadLeft | (1u << 3));
    p = Take(n);
    EXPECT_TRUE(p.up && p.down && p.left);
    EXPECT_FALSE(p.confirm || p.back || p.pause || p.right) << "other buttons work no screen";
}

TEST(NavigationInput, OnlyTheFirstOfALongFramesStepsSeesThePresses) {
    InputSnapshot in;
    in.navigation.pause = true;
    in.navigation.confirm = true;
    std::vector<bool> seen;
    FrameSteps::Play(FrameSteps::For(0.2f), in, [&](float, const InputSnapshot& s) {
        seen.push_back(s.navigation.Any());
    });
    ASSERT_GT(seen.size(), 1u);
    EXPECT_TRUE(seen.front());
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_FALSE(seen[i]) << i;
}
