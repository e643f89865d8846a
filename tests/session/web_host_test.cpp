// The web host's browser-free rules for when the page steps the game (the pause
// rule) and for how long it waits for a lost WebGL context (WebContextWatch). The touch and mouse rules the page feeds its events through are every
// host's, tested in input_test.cpp; the rest of the host needs a browser and is
// covered by the headless Chromium test (web/e2e.test.mjs).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/hosts/web/WebContextWatch.h"
#include "platform/hosts/web/WebPause.h"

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
        {"graphics lost for good", &WebPause::SetGraphicsLost},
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

TEST(WebContextWatch, GivesUpOnlyAfterTwoSecondsLostAndOnceOnly) {
    using Change = WebContextWatch::Change;
    struct Frame {
        bool lost;
        double ms;
        Change expected;
    };
    const std::vector<std::pair<const char*, std::vector<Frame>>> stories = {
        {"restored at once", {{false, 0, Change::None}, {true, 10, Change::None}, {true, 1500, Change::None},
                              {false, 1600, Change::None}, {false, 9000, Change::None}}},
        {"never restored", {{true, 100, Change::None}, {true, 2099, Change::None}, {true, 2100, Change::GaveUp},
                            {true, 2200, Change::None}, {true, 60000, Change::None}}},
        {"restored late", {{true, 0, Change::None}, {true, 2500, Change::GaveUp}, {false, 4000, Change::Back},
                           {false, 4100, Change::None}}},
        // Two short losses never add up: each starts its own two seconds.
        {"two short losses", {{true, 0, Change::None}, {true, 1900, Change::None}, {false, 1950, Change::None},
                              {true, 2000, Change::None}, {true, 3900, Change::None}, {true, 4000, Change::GaveUp}}},
        // A tab hidden through the loss (no frames) gives up on the first frame back.
        {"lost while hidden", {{true, 0, Change::None}, {true, 30000, Change::GaveUp}}},
    };
    for (const auto& [name, frames] : stories) {
        WebContextWatch watch;
        for (const Frame& f : frames) {
            EXPECT_EQ(watch.Update(f.lost, f.ms), f.expected) << name << " at " << f.ms << " ms";
        }
    }
}

TEST(WebContextWatch, AGiveUpPausesTheGameAndARestoreWaitsForATap) {
    WebPause pause;
    pause.MarkStarted();
    WebContextWatch watch;
    watch.Update(true, 0);
    ASSERT_EQ(watch.Update(true, WebContextWatch::GiveUpMs), WebContextWatch::Change::GaveUp);
    EXPECT_TRUE(pause.SetGraphicsLost(true));
    EXPECT_FALSE(pause.Stepping());
    EXPECT_TRUE(pause.GraphicsLost());
    EXPECT_FALSE(pause.Wake()) << "no tap resumes a game with nothing to draw on";
    ASSERT_EQ(watch.Update(false, 5000), WebContextWatch::Change::Back);
    pause.SetGraphicsLost(false);
    EXPECT_TRUE(pause.ShowsOverlay());
    EXPECT_TRUE(pause.Wake());
    EXPECT_TRUE(pause.Stepping());
}
