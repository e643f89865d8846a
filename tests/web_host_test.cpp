// The web host's browser-free rules: how the page's touch events become one
// phase per finger per frame, how its mouse events become one edge per frame
// (and a press cut short by the page losing focus clicks nothing), and when
// the page steps the game (the pause rule). The movement keys and the frame
// cutting are shared with the desktop and tested in desktop_host_test.cpp. The rest of the host needs a browser and is covered by the headless
// Chromium test (web/e2e.test.mjs).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/web/MouseEdges.h"
#include "platform/hosts/web/TouchPhases.h"
#include "platform/hosts/web/WebPause.h"

namespace {

using Kind = TouchPhases::Kind;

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

// One frame's touches as "id:Phase@x,y" items, in order.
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

}  // namespace

TEST(WebTouchPhases, DragReportsEachPhaseOnceAndFingerLeavesAfterItsEnd) {
    TouchPhases phases;
    phases.Add(Kind::Start, 7, {10, 20});
    phases.Add(Kind::Move, 7, {12, 20});  // moved before the first frame: still Began, at the new place
    Frames frames;
    frames.push_back(Frame(phases));
    frames.push_back(Frame(phases));  // nothing happened
    phases.Add(Kind::Move, 7, {30, 25});
    phases.Add(Kind::Move, 7, {40, 26});
    frames.push_back(Frame(phases));
    phases.Add(Kind::End, 7, {41, 27});
    frames.push_back(Frame(phases));
    frames.push_back(Frame(phases));
    EXPECT_EQ(frames, (Frames{{"7:Began@12,20"},
                              {"7:Stationary@12,20"},
                              {"7:Moved@40,26"},
                              {"7:Ended@41,27"},
                              {}}));
    EXPECT_EQ(phases.FingerCount(), 0u);
}

TEST(WebTouchPhases, TwoPhasesInOneFrameAreSplitAcrossFrames) {
    struct Case {
        const char* name;
        std::vector<std::pair<Kind, Vec2>> events;  // all for finger 1, all before the first frame
        Frames expected;
    };
    const std::vector<Case> cases = {
        {"a tap shorter than a frame: press, then release",
         {{Kind::Start, {5, 5}}, {Kind::End, {5, 5}}},
         {{"1:Began@5,5"}, {"1:Ended@5,5"}, {}}},
        {"a quick flick keeps its last move for the frame of the release",
         {{Kind::Start, {5, 5}}, {Kind::Move, {9, 5}}, {Kind::End, {11, 5}}},
         {{"1:Began@9,5"}, {"1:Ended@11,5"}, {}}},
        {"the browser cancels a finger it just reported",
         {{Kind::Start, {5, 5}}, {Kind::Cancel, {5, 5}}},
         {{"1:Began@5,5"}, {"1:Canceled@5,5"}, {}}},
        {"two taps of one id inside a frame come out one after the other",
         {{Kind::Start, {5, 5}}, {Kind::End, {5, 5}}, {Kind::Start, {50, 60}}, {Kind::End, {50, 60}}},
         {{"1:Began@5,5"}, {"1:Ended@5,5"}, {"1:Began@50,60"}, {"1:Ended@50,60"}, {}}},
    };
    for (const Case& c : cases) {
        TouchPhases phases;
        for (const auto& [kind, position] : c.events) phases.Add(kind, 1, position);
        Frames frames;
        for (std::size_t i = 0; i < c.expected.size(); ++i) frames.push_back(Frame(phases));
        EXPECT_EQ(frames, c.expected) << c.name;
    }
}

TEST(WebTouchPhases, ReusedIdEndsBeforeTheNewFingerBeginsAndOthersAreNotHeldUp) {
    TouchPhases phases;
    phases.Add(Kind::Start, 0, {1, 1});
    phases.Add(Kind::Start, 3, {100, 100});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"0:Began@1,1", "3:Began@100,100"}));
    // Finger 0 lifts and a new finger gets id 0 at once; finger 3 moves meanwhile.
    phases.Add(Kind::End, 0, {2, 1});
    phases.Add(Kind::Start, 0, {300, 40});
    phases.Add(Kind::Move, 0, {310, 40});
    phases.Add(Kind::Move, 3, {120, 100});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"0:Ended@2,1", "3:Moved@120,100"}));
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"3:Stationary@120,100", "0:Began@310,40"}));
}

TEST(WebTouchPhases, CancelAllCancelsSeenFingersAndForgetsTheRest) {
    TouchPhases phases;
    phases.Add(Kind::Start, 1, {10, 10});
    Frame(phases);
    // Attention lost: finger 1 (seen) is cancelled, finger 2 (never seen) and
    // the queued move are dropped.
    phases.Add(Kind::Move, 1, {20, 10});
    phases.Add(Kind::Start, 2, {50, 50});
    phases.CancelAll();
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{"1:Canceled@10,10"}));
    // The cancelled finger lifting later starts nothing and ends nothing.
    phases.Add(Kind::Move, 1, {30, 10});
    phases.Add(Kind::End, 1, {30, 10});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{}));
    EXPECT_EQ(phases.FingerCount(), 0u);
}

TEST(WebTouchPhases, EventsOfUnknownFingersAreIgnored) {
    TouchPhases phases;
    phases.Add(Kind::Move, 9, {1, 1});
    phases.Add(Kind::End, 9, {1, 1});
    phases.Add(Kind::Cancel, 8, {1, 1});
    EXPECT_EQ(Frame(phases), (std::vector<std::string>{}));
}

TEST(WebPause, BeforeTheFirstStepGoingAwayNeverShowsTheOverlay) {
    WebPause pause;
    EXPECT_TRUE(pause.Stepping());
    EXPECT_TRUE(pause.SetCovered(true));  // a phone opened upright
    EXPECT_FALSE(pause.Stepping());
    EXPECT_FALSE(pause.SetCovered(false));
    EXPECT_TRUE(pause.Stepping());
    EXPECT_FALSE(pause.ShowsOverlay());
}

TEST(WebPause, EveryWayOfGoingAwayStopsTheGameUntilATapAfterComingBack) {
    using Setter = bool (WebPause::*)(bool);
    const std::vector<std::pair<const char*, Setter>> ways = {
        {"hidden tab", &WebPause::SetHidden},
        {"window blur", &WebPause::SetBlurred},
        {"phone turned upright", &WebPause::SetCovered},
    };
    for (const auto& [name, set] : ways) {
        WebPause pause;
        pause.MarkStarted();
        EXPECT_TRUE((pause.*set)(true)) << name << ": going away is reported once";
        EXPECT_FALSE((pause.*set)(true)) << name;
        EXPECT_FALSE(pause.Stepping()) << name;
        EXPECT_TRUE(pause.ShowsOverlay()) << name;
        EXPECT_FALSE(pause.Wake()) << name << ": a tap while still away does nothing";
        EXPECT_FALSE((pause.*set)(false)) << name;
        EXPECT_FALSE(pause.Stepping()) << name << ": coming back waits for a tap";
        EXPECT_TRUE(pause.ShowsOverlay()) << name;
        EXPECT_TRUE(pause.Wake()) << name;
        EXPECT_TRUE(pause.Stepping()) << name;
        EXPECT_FALSE(pause.ShowsOverlay()) << name;
        EXPECT_FALSE(pause.Wake()) << name << ": a second tap is an ordinary tap";
    }
}

TEST(WebPause, AllReasonsMustClearBeforeATapWakes) {
    WebPause pause;
    pause.MarkStarted();
    EXPECT_TRUE(pause.SetBlurred(true));
    EXPECT_FALSE(pause.SetHidden(true));  // already away: no second release
    pause.SetBlurred(false);
    EXPECT_TRUE(pause.Away());
    EXPECT_FALSE(pause.Wake());
    pause.SetHidden(false);
    EXPECT_TRUE(pause.Wake());
    EXPECT_TRUE(pause.Stepping());
}

namespace {

// One frame of the mouse as "down"/"up"/"-" then "held"/"free" and "@x,y".
std::string MouseFrame(MouseEdges& mouse) {
    InputSnapshot s;
    s.mouseDown = s.mouseUp = true;  // stale edges from the last frame must be cleared
    mouse.Build(s);
    std::string edge = s.mouseDown && s.mouseUp ? "both" : s.mouseDown ? "down" : s.mouseUp ? "up" : "-";
    return edge + (s.mouseHeld ? " held@" : " free@") + std::to_string(static_cast<int>(s.mousePosition.x)) + "," +
           std::to_string(static_cast<int>(s.mousePosition.y));
}

}  // namespace

TEST(WebMouseEdges, OneEdgePerFrameEachWhereItHappened) {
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

TEST(WebMouseEdges, APressCutShortByLosingFocusIsLetGoAwayFromEveryWidget) {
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

TEST(WebMouseEdges, LosingFocusWithoutAHeldButtonMakesNoEdgeAndDropsUnseenPresses) {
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
}
