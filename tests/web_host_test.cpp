// The web host's browser-free rule for when the page steps the game (the pause
// rule). The touch and mouse rules the page feeds its events through are every
// host's, tested in input_test.cpp; the rest of the host needs a browser and is
// covered by the headless Chromium test (web/e2e.test.mjs).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
