// The preferences store: in memory, and the file that keeps progress on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Scripts/MetaSave.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"

namespace fs = std::filesystem;

namespace {

// Fixture that gives each test a directory of its own. The name joins process id and test name, so
// test processes running side by side do not share files.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mossglade-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; otherwise a test
        // expecting a first launch could find an old file. Removing a path that does not exist is
        // not an error.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteRaw(const std::string& text) {
        // Binary mode keeps the bytes exactly as given, with no newline translation; the
        // damaged-file cases are compared byte for byte.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    // A missing file also reads as an empty string, so a caller that must tell the two apart
    // checks for existence first, as the damaged-file test does.
    std::string ReadRaw(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    fs::path file;
};

}  // namespace

TEST(MemoryPreferences, ReadWriteDeleteAndRefuseBadKeys) {
    MemoryPreferences p;
    EXPECT_EQ(p.GetInt("a", 7), 7);
    EXPECT_TRUE(p.SetInt("a", -3));
    EXPECT_EQ(p.GetInt("a", 7), -3);
    EXPECT_TRUE(p.HasKey("a"));
    p.DeleteKey("a");
    EXPECT_FALSE(p.HasKey("a"));
    p.DeleteKey("never-there");
    // The file stores one key=value pair per line, so an equals sign or a newline inside a key
    // would change how the line reads back. Such keys are refused on writing, and nothing is
    // stored.
    for (const char* bad : {"", "has space", "a=b", "line\nbreak", "tab\there"}) {
        EXPECT_FALSE(p.SetInt(bad, 1)) << "key '" << bad << "'";
        EXPECT_FALSE(p.HasKey(bad));
    }
    EXPECT_FALSE(p.SetInt(std::string(201, 'k'), 1));
}

TEST_F(TempDir, FileRoundTripsAcrossInstances) {
    {
        FilePreferences p(file);
        EXPECT_TRUE(p.LastMessage().empty()) << "a missing file is a first launch, not an error";
        // INT_MAX here and INT_MIN below are the two ends of the range, so a parser that loses the
        // last step at either end fails.
        p.SetInt("mossglade_coins_total", INT_MAX);
        p.SetInt("mossglade_best_room", 4);
        p.SetInt("negative", INT_MIN);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
    }
    // The first instance is gone by now, so these values can only have come from the file.
    FilePreferences again(file);
    EXPECT_EQ(again.GetInt("mossglade_coins_total", 0), INT_MAX);
    EXPECT_EQ(again.GetInt("mossglade_best_room", 0), 4);
    EXPECT_EQ(again.GetInt("negative", 0), INT_MIN);
    EXPECT_FALSE(fs::exists(dir / "prefs.txt.tmp"));
}

TEST_F(TempDir, DamagedFileReadsAsMissingKeysAndIsMovedAside) {
    // The valid form: a header line, then key=value lines, each ended by a newline. Most cases
    // below break one part of it.
    const std::string good = "mossglade-prefs 1\nmossglade_best_room=3\n";
    // A last line without its newline is refused even when its number looks whole, since a 3 could
    // be the start of a longer number that was cut off. The two range cases lie one step outside
    // int: 2147483648 is INT_MAX + 1 and -2147483649 is INT_MIN - 1.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x01\x02\xff garbage"},
        {"truncated last line", "mossglade-prefs 1\nmossglade_best_room=3"},
        {"torn mid-key", "mossglade-prefs 1\nmossglade_be"},
        {"no header", "mossglade_best_room=3\n"},
        {"wrong header", "mossglade-prefs 9\nmossglade_best_room=3\n"},
        {"value above 32 bits", "mossglade-prefs 1\nmossglade_best_room=2147483648\n"},
        {"value below 32 bits", "mossglade-prefs 1\nmossglade_best_room=-2147483649\n"},
        {"not a number", "mossglade-prefs 1\nmossglade_best_room=3x\n"},
        {"empty value", "mossglade-prefs 1\nmossglade_best_room=\n"},
        {"no equals", "mossglade-prefs 1\nmossglade_best_room\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        // Removes the copy from the previous case, so the checks below can only be met by this
        // case's file.
        fs::remove(dir / "prefs.txt.corrupt");
        WriteRaw(c.text);
        FilePreferences p(file);
        EXPECT_FALSE(p.HasKey("mossglade_best_room")) << c.what;
        EXPECT_EQ(p.GetInt("mossglade_best_room", 0), 0) << c.what;
        EXPECT_FALSE(p.LastMessage().empty()) << c.what << ": the player is told";
        EXPECT_TRUE(fs::exists(dir / "prefs.txt.corrupt")) << c.what << ": kept for inspection";
        EXPECT_EQ(ReadRaw(dir / "prefs.txt.corrupt"), c.text) << c.what;
        // The next save writes a fresh, valid file and leaves the damaged one alone.
        p.SetInt("mossglade_best_room", 1);
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(FilePreferences(file).GetInt("mossglade_best_room", 0), 1) << c.what;
    }
    // The same path with sound content reads normally, so the refusals above came from the
    // content.
    WriteRaw(good);
    EXPECT_EQ(FilePreferences(file).GetInt("mossglade_best_room", 0), 3);
}

TEST_F(TempDir, SaveIntoUnwritablePlaceFailsWithoutCrashing) {
    // A regular file stands where a directory is needed. That fails for every user, while
    // permission bits would not stop a test run as root.
    fs::path blocked = dir / "not-a-dir";
    { std::ofstream(blocked) << "x"; }
    FilePreferences p(blocked / "prefs.txt");
    p.SetInt("k", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_FALSE(p.LastMessage().empty());
    EXPECT_EQ(p.GetInt("k", 0), 1) << "the values stay in memory";
}

// A process killed at any moment of a save loop leaves a file holding either
// the old or the new values, never a torn one.
TEST_F(TempDir, KilledDuringSaveLoopLeavesOldOrNewFile) {
    {
        // Seeds a valid pair, so a child killed before its first save still leaves a readable
        // file; 0 and 0 satisfy the a == -b check too.
        FilePreferences seed(file);
        seed.SetInt("a", 0);
        seed.SetInt("b", 0);
        ASSERT_TRUE(seed.Save());
    }
    // The child runs 7 ms longer each round, from 20 ms up to 48 ms, so the kills fall at
    // different points of the save loop.
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop, so it cannot run on into the checks or the teardown;
        // only the kill signal ends it.
        if (child == 0) {
            FilePreferences p(file);
            for (int i = 1;; ++i) {
                // Both keys always change together: a torn file would mix them.
                p.SetInt("a", i);
                // Between the two writes the pair disagrees, but only in memory: the save comes
                // after both.
                p.SetInt("b", -i);
                p.Save();
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        // The wait below returns once the child is gone, so nothing is still writing when the file
        // is opened.
        int status = 0;
        ::waitpid(child, &status, 0);
        FilePreferences after(file);
        // An empty message also means that the file was not treated as damaged.
        EXPECT_TRUE(after.LastMessage().empty()) << "round " << round << ": " << after.LastMessage();
        ASSERT_TRUE(after.HasKey("a") && after.HasKey("b")) << "round " << round;
        // The fallback is 1 for both keys, so two missing values would compare 1 with -1 and fail
        // instead of passing by accident.
        EXPECT_EQ(after.GetInt("a", 1), -after.GetInt("b", 1)) << "round " << round;
    }
}

TEST(FilePreferencesParse, SerializeThenParseIsIdentity) {
    // Includes a negative value, INT_MIN and a key with an underscore. The result map starts
    // empty, so equality shows that every entry came through the text.
    std::map<std::string, int, std::less<>> in{{"x", 1}, {"y_z", -5}, {"k", INT_MIN}};
    std::map<std::string, int, std::less<>> out;
    ASSERT_TRUE(FilePreferences::Parse(FilePreferences::Serialize(in), out));
    EXPECT_EQ(in, out);
}

// --- lifetime progress ---------------------------------------------------------

class MetaSaveTest : public ::testing::Test {
protected:
    // The MetaSave functions are static and work on the current store, so installing this one lets
    // its counters show each write and save.
    void SetUp() override { Preferences::SetCurrent(&store); }
    void TearDown() override { Preferences::SetCurrent(nullptr); }
    MemoryPreferences store;
};

TEST_F(MetaSaveTest, FreshInstallReadsZeroAndRoomsRaiseTheBest) {
    EXPECT_EQ(MetaSave::TotalCoins(), 0);
    EXPECT_EQ(MetaSave::BestRoom(), 0);
    MetaSave::RecordRoom(1);
    EXPECT_EQ(MetaSave::BestRoom(), 1);
    EXPECT_EQ(store.SaveCount(), 1);
    MetaSave::RecordRoom(1);  // equal: no write, no save
    MetaSave::RecordRoom(0);
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(store.WriteCount(), 1);
    MetaSave::RecordRoom(4);
    EXPECT_EQ(MetaSave::BestRoom(), 4);
    EXPECT_EQ(store.SaveCount(), 2);
}

TEST_F(MetaSaveTest, CoinsBankOnlyPositiveAmounts) {
    MetaSave::AddCoins(0);
    MetaSave::AddCoins(-5);
    EXPECT_EQ(store.SaveCount(), 0) << "a run with no coins does not touch the store";
    // The key stays absent; it is not created with a zero.
    EXPECT_FALSE(store.HasKey(MetaSave::CoinsKey));
    MetaSave::AddCoins(12);
    MetaSave::AddCoins(30);
    EXPECT_EQ(MetaSave::TotalCoins(), 42);
    EXPECT_EQ(store.SaveCount(), 2);
}

TEST_F(MetaSaveTest, CoinTotalSaturatesInsteadOfWrapping) {
    // Ten below the limit, so adding 25 would pass it by 15. Signed overflow is undefined in C++,
    // so the sum has to be limited before it overflows. The second call starts from a total that
    // is already full.
    store.SetInt(MetaSave::CoinsKey, INT_MAX - 10);
    MetaSave::AddCoins(25);
    EXPECT_EQ(MetaSave::TotalCoins(), INT_MAX);
    MetaSave::AddCoins(INT_MAX);
    EXPECT_EQ(MetaSave::TotalCoins(), INT_MAX);
}

TEST_F(MetaSaveTest, ResetAllErasesBoth) {
    MetaSave::AddCoins(5);
    MetaSave::RecordRoom(3);
    MetaSave::ResetAll();
    EXPECT_EQ(MetaSave::TotalCoins(), 0);
    EXPECT_EQ(MetaSave::BestRoom(), 0);
    // Reading 0 alone could also mean a stored zero; this shows that the key was erased.
    EXPECT_FALSE(store.HasKey(MetaSave::BestRoomKey));
}

TEST_F(MetaSaveTest, StoredValuesAreShownAsTheyAreEvenIfOdd) {
    // Values are neither validated nor clamped: a negative best room is kept.
    store.SetInt(MetaSave::BestRoomKey, -4);
    EXPECT_EQ(MetaSave::BestRoom(), -4);
    // The comparison uses the stored value as it is, so 1 beats -4 and replaces it.
    MetaSave::RecordRoom(1);
    EXPECT_EQ(MetaSave::BestRoom(), 1);
}

// The same property the fuzz target checks, over a fixed set of damaged files,
// so every compiler's build runs it: any bytes parse or are refused, and what
// parses survives a save and a re-read unchanged.
TEST(FilePreferencesParse, DamagedFilesNeverCrashAndWhatParsesRoundTrips) {
    const std::string valid = "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=120\n";
    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    Rng rng(20261222);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = valid;
        int edits = 1 + rng.Next(4);
        for (int e = 0; e < edits; ++e) {
            // The extra 1 lets the position equal the length, which is a valid place to insert. It
            // also keeps the bound above zero once a cut has emptied the text.
            std::size_t at = static_cast<std::size_t>(rng.Next(static_cast<int>(text.size()) + 1));
            // Three kinds of damage: overwrite a byte, insert one, or cut off the rest.
            // Overwriting needs its own check because the position may be one past the last byte.
            switch (rng.Next(3)) {
                case 0: if (at < text.size()) text[at] = static_cast<char>(rng.Next(256)); break;
                case 1: text.insert(at, 1, static_cast<char>(rng.Next(256))); break;
                default: text = text.substr(0, at); break;
            }
        }
        std::map<std::string, int, std::less<>> entries;
        // Refusal is a valid outcome, so only accepted texts go on to the round trip.
        if (!FilePreferences::Parse(text, entries)) continue;
        ++parsed;
        std::map<std::string, int, std::less<>> again;
        ASSERT_TRUE(FilePreferences::Parse(FilePreferences::Serialize(entries), again)) << text;
        EXPECT_EQ(again, entries);
    }
    // Without this the loop could pass with every text refused and no round trip ever tested.
    EXPECT_GT(parsed, 0) << "some edits (a digit for a digit) leave a valid file";
}
