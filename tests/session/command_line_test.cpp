// The desktop game's command line conventions: "--flag=value" wherever
// "--flag value" works, --version, and --help with a line for every flag.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/hosts/desktop/DesktopOptions.h"

namespace {

// Feeds argument lists to DesktopOptions::Parse and checks the options, the error text and the
// help. One table of value-taking flags drives two tests: one parses both spellings of an entry
// and compares the results as text through Describe, the other looks for the same flags in Usage.
// A new flag with a value therefore belongs in that table, with a sample that differs from the
// default.
struct Spelling {
    std::string flag;
    std::string value;
};

// Every flag that takes a value, with a good one.
const std::vector<Spelling> ValueFlags = {
    {"--size", "640x360"},          {"--frames", "30"},
    {"--step", "0.5"},              {"--screenshot", "shot=1.png@12"},
    {"--dump-scene", "scene.txt@3"}, {"--click", "50%,62%@40-44"},
    {"--click-text", "PLAY@40"},    {"--keys", "d@1-5,Left@6-9"},
    {"--blur", "7"},                {"--resize-storm", "4"},
    {"--seed", "7"},                {"--data-dir", "/tmp/progress"},
    {"--assets-dir", "/opt/mg/share"}, {"--sounds", "/tmp/clips"},
    {"--font-dir", "/tmp/fonts"},   {"--hold", "end-petals"},
    {"--replay", "/tmp/run.mossglade-run"},
};

// What Parse made of the arguments, as text, so two parses can be compared whole.
std::string Describe(const DesktopOptions& o) {
    // An option left out of this text goes unnoticed wherever two parses are compared, so a new
    // one needs its own label here. An absent seed prints as -1, which keeps it apart from "--seed
    // 0".
    std::ostringstream s;
    s << o.width << "x" << o.height << " fs" << o.fullscreen << " frames" << o.frames << " step" << o.fixedStep
      << " storm" << o.resizeStorm << " seed" << (o.seed ? static_cast<long long>(*o.seed) : -1) << " data" << o.dataDir
      << " assets" << o.assetsDir << " sounds" << o.soundsDir << " font" << o.fontDir << " replay" << o.replayPath << " stats" << o.stats
      << " help" << o.help << " version" << o.version << " hold" << o.hold;
    for (const auto& shot : o.screenshots) s << " shot" << shot.path << "@" << shot.frame;
    if (o.dumpScene) s << " dump" << o.dumpScene->path << "@" << o.dumpScene->frame;
    for (const auto& c : o.clicks) s << " click" << c.x << "," << c.y << c.percent << c.label << c.frame << "-" << c.release;
    for (const auto& k : o.keys) s << " key" << k.key << k.down << "-" << k.up;
    for (auto b : o.blurs) s << " blur" << b;
    return s.str();
}

}  // namespace

TEST(CommandLine, EqualsSpellingMeansTheSameAsTwoWords) {
    for (const Spelling& f : ValueFlags) {
        DesktopOptions split, joined;
        std::string error;
        ASSERT_TRUE(DesktopOptions::Parse({f.flag, f.value}, split, error)) << f.flag << ": " << error;
        ASSERT_TRUE(DesktopOptions::Parse({f.flag + "=" + f.value}, joined, error)) << f.flag << ": " << error;
        EXPECT_EQ(Describe(split), Describe(joined)) << f.flag;
        // Without this, a flag that Parse accepted but ignored would pass: both spellings would
        // give the same untouched defaults.
        EXPECT_NE(Describe(split), Describe(DesktopOptions{})) << f.flag << " changed nothing";
    }
    // Both spellings mixed on one line, and a value that itself holds '='.
    DesktopOptions o;
    std::string error;
    // The flag ends at the first '=', so "--screenshot=a=b.png" keeps "a=b.png" whole as its path.
    ASSERT_TRUE(DesktopOptions::Parse({"--seed=7", "--frames", "9", "--screenshot=a=b.png", "--size=10x20"}, o, error))
        << error;
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.frames, 9);
    ASSERT_EQ(o.screenshots.size(), 1u);
    EXPECT_EQ(o.screenshots[0].path, "a=b.png");
    EXPECT_EQ(o.width, 10);
    EXPECT_EQ(o.height, 20);
}

TEST(CommandLine, BadSpellingsAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of the error
    };
    // An empty value after '=' still counts as a value: "--fullscreen=" is refused and "--seed="
    // gets the seed's own complaint, while a bare "--assets-dir" with nothing after it "needs a
    // value". The unknown "--colour=red" is named without its value, but "-s=1" is quoted whole.
    const Case cases[] = {
        {{"--stats=yes"}, "--stats takes no value"},
        {{"--fullscreen="}, "--fullscreen takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"--seed="}, "--seed wants a whole number"},
        {{"--seed=x"}, "--seed wants a whole number"},
        {{"--size=big"}, "--size wants"},
        {{"--data-dir="}, "--data-dir wants a folder"},
        {{"--assets-dir="}, "--assets-dir wants a folder"},
        {{"--colour=red"}, "unknown option '--colour'"},
        {{"-s=1"}, "unknown option '-s=1'"},
        {{"--assets-dir"}, "--assets-dir needs a value"},
    };
    for (const Case& c : cases) {
        DesktopOptions o;
        std::string error;
        EXPECT_FALSE(DesktopOptions::Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.message), std::string::npos) << c.args[0] << ": got '" << error << "'";
    }
}

TEST(CommandLine, VersionAndHelpAreFlagsOfTheirOwn) {
    DesktopOptions o;
    std::string error;
    ASSERT_TRUE(DesktopOptions::Parse({"--version"}, o, error)) << error;
    EXPECT_TRUE(o.version);
    EXPECT_FALSE(o.help);
    // The same options object goes in again on purpose: Parse has to start from the defaults, or
    // the version flag set above would still be on.
    ASSERT_TRUE(DesktopOptions::Parse({"-h"}, o, error)) << error;
    EXPECT_TRUE(o.help);
    EXPECT_FALSE(o.version);
    ASSERT_TRUE(DesktopOptions::Parse({}, o, error));
    EXPECT_EQ(Describe(o), Describe(DesktopOptions{}));
}

TEST(CommandLine, BotIsAFlagWithoutAValue) {
    DesktopOptions o;
    std::string error;
    // If --bot took a value it would swallow "--seed" here, and the seed would not be 4.
    ASSERT_TRUE(DesktopOptions::Parse({"--bot", "--seed", "4"}, o, error)) << error;
    EXPECT_TRUE(o.bot);
    EXPECT_EQ(o.seed, 4u);
    ASSERT_TRUE(DesktopOptions::Parse({}, o, error));
    EXPECT_FALSE(o.bot);
    EXPECT_FALSE(DesktopOptions::Parse({"--bot=1"}, o, error)) << "--bot takes no value";
}

TEST(CommandLine, HelpHasALineForEveryFlag) {
    const std::string usage = DesktopOptions::Usage();
    std::vector<std::string> flags = {"--fullscreen", "--stats", "--bot", "--help", "--version"};
    for (const Spelling& f : ValueFlags) flags.push_back(f.flag);
    std::istringstream lines(usage);
    std::vector<std::string> flagLines;
    // Flag lines begin with exactly two spaces and a dash; deeper-indented or plain text lines are
    // not counted.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  -", 0) == 0) flagLines.push_back(line);
    for (const std::string& flag : flags) {
        int found = 0;
        for (const std::string& line : flagLines) {
            // The flag itself, not a longer one it begins ("--click" and "--click-text").
            auto at = line.find(flag);
            // A name counts when the line ends after it or a space or comma follows. In
            // "--click-text" the character after "--click" is '-', so that line is no match. A
            // description that names another flag in this way would give that flag a second line
            // and fail the test.
            if (at != std::string::npos && (at + flag.size() == line.size() || line[at + flag.size()] == ' ' ||
                                            line[at + flag.size()] == ','))
                ++found;
        }
        EXPECT_EQ(found, 1) << flag << " should have exactly one line in --help";
    }
    // The loop above catches a flag with no line; this catches the reverse. With 17 value flags
    // and 5 plain ones, a 23rd flag line fails here.
    EXPECT_EQ(flagLines.size(), flags.size()) << "a line in --help names no flag Parse knows";
}
