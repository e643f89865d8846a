// The command-line reader the desktop game and the simulator share: both
// spellings of a flag's value, the messages for a missing or unwanted value,
// and numbers read exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/CommandLine.h"

// Each pass takes a flag with Next, reads its value if it has one, then calls Done, which must be
// true once nothing is left unread. "--path=a=b" is cut at its first equals sign, so the value
// keeps the second.
TEST(CommandLineReader, AValueAttachedOrFollowingIsTheSameValue) {
    // The lone "-" counts as the value of --trace although it starts with a dash, and "--dump="
    // has an empty value, not a missing one.
    CommandLine line({"--seed=5", "--trace", "-", "--quiet", "--dump=", "--path=a=b"});
    std::vector<std::pair<std::string, std::string>> seen;
    while (line.Next()) {
        std::string_view v;
        // Value is not asked for here, so v stays empty and the pair is recorded as {"--quiet",
        // ""}.
        if (line.Flag() != "--quiet") {
            ASSERT_TRUE(line.Value(v)) << line.error;
        }
        EXPECT_TRUE(line.Done()) << line.error;
        seen.emplace_back(line.Flag(), std::string(v));
    }
    const std::vector<std::pair<std::string, std::string>> want = {
        {"--seed", "5"}, {"--trace", "-"}, {"--quiet", ""}, {"--dump", ""}, {"--path", "a=b"}};
    EXPECT_EQ(seen, want);
}

TEST(CommandLineReader, AMissingOrUnwantedValueIsSaidByName) {
    CommandLine missing({"--seed"});
    ASSERT_TRUE(missing.Next());
    std::string_view v;
    // The second argument is the wording that ends the message after the flag's name.
    EXPECT_FALSE(missing.Value(v, "a number"));
    EXPECT_EQ(missing.error, "--seed needs a number");

    CommandLine unwanted({"--help=3", "-x=1"});
    ASSERT_TRUE(unwanted.Next());
    // Done fails because the attached "3" was not taken by a call to Value.
    EXPECT_FALSE(unwanted.Done());
    EXPECT_EQ(unwanted.error, "--help takes no value");
    // An error does not stop the walk: Next still moves on to the following argument.
    ASSERT_TRUE(unwanted.Next());
    EXPECT_EQ(unwanted.Flag(), "-x=1") << "only --long flags take =VALUE";
    EXPECT_FALSE(unwanted.Next());
}

TEST(CommandLineReader, NumbersAreReadExactly) {
    struct Case {
        const char* text;
        bool asInt, asUnsigned, asDouble;
    };
    // The long numbers sit on the type limits: 2^64 - 1 fits only the unsigned reader among the
    // integers, one more leaves only the double, and 2^63 - 1 is the largest signed value. "-0" is
    // refused as unsigned because of its sign.
    const Case cases[] = {
        {"12", true, true, true},       {"-3", true, false, true},      {"+3", false, false, false},
        {" 3", false, false, false},    {"3x", false, false, false},    {"", false, false, false},
        {"1e3", false, false, true},    {"0.25", false, false, true},   {"inf", false, false, false},
        {"nan", false, false, false},   {"-0", true, false, true},      {"18446744073709551615", false, true, true},
        {"18446744073709551616", false, false, true}, {"9223372036854775807", true, true, true},
    };
    for (const Case& c : cases) {
        std::int64_t i = 0;
        std::uint64_t u = 0;
        double d = 0.0;
        EXPECT_EQ(CommandLine::Int(c.text, i), c.asInt) << c.text;
        EXPECT_EQ(CommandLine::Unsigned(c.text, u), c.asUnsigned) << c.text;
        EXPECT_EQ(CommandLine::Double(c.text, d), c.asDouble) << c.text;
    }
    float f = 0.0f;
    EXPECT_FALSE(CommandLine::Float("1e39", f)) << "past a float's range";
    EXPECT_TRUE(CommandLine::Float("0.0166667", f));
    EXPECT_FLOAT_EQ(f, 0.0166667f);
}
