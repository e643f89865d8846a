// The desktop game's command line (DesktopOptions): every frame number and
// count of frames is checked against its range, so no frame after it can
// overflow, and a bad flag is refused with a message naming it. And the
// start-up check that refuses to run unseen when there is no display
// (DisplayCheck). tests/e2e/desktop_failures.sh runs the real program for both.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hosts/desktop/DesktopOptions.h"
#include "platform/hosts/desktop/DisplayCheck.h"

namespace {

// The flags arrive as text, so the limits are built as text from MaxFrame and follow it if it
// changes.
const std::string Max = std::to_string(DesktopOptions::MaxFrame);
// The smallest frame number that has to be refused, so an off-by-one in the range check shows
// here.
const std::string PastMax = std::to_string(DesktopOptions::MaxFrame + 1);
// This one still reads as a signed 64-bit number, so only the range check can refuse it; taken as
// a frame, adding one to it would overflow.
const std::string NearLimit = "9223372036854775807";  // the largest 64-bit number
// One more than fits in a signed 64-bit number, so reading the number fails before any range is
// looked at, and the refusal must still name the flag.
const std::string PastLimit = "9223372036854775808";

// One command line that Parse must turn down.
struct Refused {
    std::vector<std::string> args;
    std::string mentions;  // the message must contain this
};

TEST(DesktopOptions, FrameNumbersOutOfRangeAreRefusedWithAMessage) {
    // The bad number sits in each place a flag takes one: a lone frame, the end of a range whose
    // start is fine (5 to NearLimit), both ends, and a count. Zero is refused for --frames, where
    // it means no frames at all, while "PLAY@0-" is a good start in the next test.
    const Refused cases[] = {
        {{"--click", "10,10@" + NearLimit}, "--click"},
        {{"--click", "10,10@5-" + NearLimit}, "--click"},
        {{"--click", "10,10@" + PastMax}, "--click"},
        {{"--click", "10,10@-3"}, "--click"},
        {{"--click-text", "PLAY@" + NearLimit}, "--click-text"},
        {{"--click-text", "PLAY@" + PastLimit}, "--click-text"},
        {{"--click-text", "PLAY@" + Max + "-" + PastMax}, "--click-text"},
        {{"--blur", NearLimit}, "--blur"},
        {{"--blur", PastMax}, "--blur"},
        {{"--blur", "-1"}, "--blur"},
        {{"--keys", "d@1-" + NearLimit}, "--keys"},
        {{"--keys", "d@" + PastMax + "-" + NearLimit}, "--keys"},
        {{"--frames", PastMax}, "--frames"},
        {{"--frames", NearLimit}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--resize-storm", NearLimit}, "--resize-storm"},
        {{"--screenshot", "shot.png@" + NearLimit}, "--screenshot"},
        {{"--screenshot", "shot.png@" + PastLimit}, "--screenshot"},
        {{"--screenshot", "shot.png@-2"}, "--screenshot"},
        {{"--dump-scene", "scene.txt@" + PastMax}, "--dump-scene"},
    };
    // Options and error are made anew for each case, so a message left by one refusal cannot
    // satisfy the next.
    for (const Refused& c : cases) {
        DesktopOptions options;
        std::string error;
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        EXPECT_FALSE(DesktopOptions::Parse(c.args, options, error)) << what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << what << ": " << error;
    }
}

// The other side of the same limit: MaxFrame itself is accepted by each flag here, all in one
// command line.
TEST(DesktopOptions, FrameNumbersUpToTheLimitAreTaken) {
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(DesktopOptions::Parse({"--frames", Max, "--click", "50%,62%@" + Max, "--click-text",
                                       "PLAY@0-" + Max, "--blur", Max, "--keys", "d@0-" + Max, "--screenshot",
                                       "a.png@" + Max, "--dump-scene", "scene.txt", "--resize-storm", Max},
                                      options, error))
        << error;
    EXPECT_EQ(options.frames, DesktopOptions::MaxFrame);
    // --click and --click-text fill one list in the order given, so 0 is the position and 1 is the
    // label.
    ASSERT_EQ(options.clicks.size(), 2u);
    EXPECT_EQ(options.clicks[0].frame, DesktopOptions::MaxFrame);
    // Without a range the release comes one frame after the press, so a press on MaxFrame lets go
    // on MaxFrame + 1. That sum is why the limit must stay below the largest number the type
    // holds.
    EXPECT_EQ(options.clicks[0].release, DesktopOptions::MaxFrame + 1);
    EXPECT_TRUE(options.clicks[0].percent);
    EXPECT_EQ(options.clicks[1].label, "PLAY");
    // A range gives its own release, so "0-" and the limit ends on the limit itself, with nothing
    // added.
    EXPECT_EQ(options.clicks[1].release, DesktopOptions::MaxFrame);
    EXPECT_EQ(options.blurs, std::vector<std::int64_t>{DesktopOptions::MaxFrame});
    ASSERT_EQ(options.keys.size(), 1u);
    EXPECT_EQ(options.keys[0].up, DesktopOptions::MaxFrame);
    ASSERT_EQ(options.screenshots.size(), 1u);
    EXPECT_EQ(options.screenshots[0].frame, DesktopOptions::MaxFrame);
    ASSERT_TRUE(options.dumpScene.has_value());
    EXPECT_EQ(options.dumpScene->frame, -1) << "no @FRAME: the last frame";
}

// What follows the @ here is "home/a.png", not a number, so the whole argument is the path and the
// frame stays -1. A tail that does read as a number counts as a frame even when it is a bad one:
// "shot.png@-2" is refused above.
TEST(DesktopOptions, AnAtSignThatIsNotAFrameStaysInThePath) {
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(DesktopOptions::Parse({"--frames", "5", "--screenshot", "shots@home/a.png"}, options, error)) << error;
    ASSERT_EQ(options.screenshots.size(), 1u);
    EXPECT_EQ(options.screenshots[0].path, "shots@home/a.png");
    EXPECT_EQ(options.screenshots[0].frame, -1);
}

struct DisplayCase {
    const char* driver;
    const char* requested;  // SDL_VIDEODRIVER, null when unset
    bool runs;
};

// The request is matched as a list of whole names, ignoring case: "wayland, offscreen" asks for
// offscreen, "offscreenx" does not, and an empty value counts as not asking.
TEST(DisplayCheck, ADriverThatDrawsNowhereRunsOnlyWhenAskedForByName) {
    const DisplayCase cases[] = {
        {"x11", nullptr, true},
        {"wayland", nullptr, true},
        {"kmsdrm", nullptr, true},
        {"x11", "offscreen", true},  // asked for, not given: a real display is fine
        {"offscreen", nullptr, false},
        {"dummy", nullptr, false},
        {"offscreen", "", false},
        {"offscreen", "x11", false},
        {"offscreen", "offscreenx", false},
        {"offscreen", "offscreen", true},
        {"offscreen", "OFFSCREEN", true},
        {"offscreen", "wayland, offscreen", true},
        {"dummy", "dummy", true},
    };
    for (const DisplayCase& c : cases) {
        const std::string message = CheckDisplay(c.driver, c.requested);
        // The null check comes first because a std::string cannot be built from a null pointer.
        const std::string what = std::string(c.driver) + " with SDL_VIDEODRIVER=" + (c.requested ? c.requested : "(unset)");
        // An empty message is the go-ahead; any text is the reason for not running.
        EXPECT_EQ(message.empty(), c.runs) << what << ": " << message;
        if (!c.runs) {
            EXPECT_NE(message.find("no display"), std::string::npos) << message;
            EXPECT_NE(message.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << "says how to run headless";
        }
    }
    // The reason passed in has to survive into the message the player reads.
    EXPECT_NE(NoVideoMessage("No available video device").find("No available video device"), std::string::npos);
}

}  // namespace
