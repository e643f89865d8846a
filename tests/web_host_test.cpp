// The web host's browser-free rules: how the page's touch events become one
// phase per finger per frame, and when the page steps the game (the pause
// rule). The rest of the host needs a browser and is covered by the headless
// Chromium test (web/e2e.test.mjs).

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
