// The preferences store: in memory, the file that keeps progress on disk, and
// two copies of the game sharing that file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "Scripts/MetaSave.h"
#include "platform/core/Preferences.h"
#include "platform/storage/FilePreferences.h"
#include "platform/core/Random.h"
#include "support/RefusingStore.h"

namespace fs = std::filesystem;

namespace {

using Form = PreferencesText::Form;
using Kind = PreferencesTrouble::Kind;

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mossglade-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "progress.prefs";
    }
    void TearDown() override {
        Preferences::SetCurrent(nullptr);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    static void WriteRaw(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    void WriteRaw(const std::string& text) { WriteRaw(file, text); }
    static std::string ReadRaw(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every name in the folder, for "nothing else was written" checks.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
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
    for (const char* bad : {"", "has space", "a=b", "line\nbreak", "tab\there"}) {
        EXPECT_FALSE(p.SetInt(bad, 1)) << "key '" << bad << "'";
        EXPECT_FALSE(p.HasKey(bad));
    }
    EXPECT_FALSE(p.SetInt(std::string(201, 'k'), 1));
    EXPECT_EQ(p.Trouble().kind, Kind::None);
}

TEST_F(TempDir, FileRoundTripsAcrossInstances) {
    {
        FilePreferences p(file);
        EXPECT_TRUE(p.LastMessage().empty()) << "a missing file is a first launch, not an error";
        p.SetInt("mossglade_coins_total", INT_MAX);
        p.SetInt("mossglade_best_room", 4);
        p.SetInt("negative", INT_MIN);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
        EXPECT_EQ(p.Trouble().kind, Kind::None);
    }
    EXPECT_EQ(ReadRaw(file), "mossglade-prefs 1\nmossglade_best_room=4\nmossglade_coins_total=2147483647\nnegative=-2147483648\n")
        << "today's format, readable by earlier versions of the game";
    FilePreferences again(file);
    EXPECT_EQ(again.GetInt("mossglade_coins_total", 0), INT_MAX);
    EXPECT_EQ(again.GetInt("mossglade_best_room", 0), 4);
    EXPECT_EQ(again.GetInt("negative", 0), INT_MIN);
    EXPECT_EQ(Names(), (std::vector<std::string>{"progress.prefs", "progress.prefs.lock"}))
        << "no temporary file or backup is left behind";
}

// What editors, other systems and crashes leave in a file: each is read with
// every good line kept.
TEST(FilePreferencesRead, OddFormsKeepTheirGoodLines) {
    const PreferenceEntries both{{"mossglade_best_room", 3}, {"mossglade_coins_total", 500}};
    const struct {
        const char* what;
        std::string text;
        PreferenceEntries expected;
        Form form;
        int badLines;
    } cases[] = {
        {"clean", "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=500\n", both, Form::Clean, 0},
        {"CRLF line ends", "mossglade-prefs 1\r\nmossglade_best_room=3\r\nmossglade_coins_total=500\r\n", both,
         Form::Mended, 0},
        {"UTF-8 BOM", "\xEF\xBB\xBFmossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=500\n", both,
         Form::Mended, 0},
        {"no final newline", "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=500", both,
         Form::Mended, 0},
        {"blank lines", "\nmossglade-prefs 1\n\nmossglade_best_room=3\n\n\nmossglade_coins_total=500\n\n", both,
         Form::Mended, 0},
        {"trailing NULs", std::string("mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=500\n") +
                              std::string(4096, '\0'),
         both, Form::Mended, 0},
        {"spaces and tabs", "  mossglade-prefs 1 \n\tmossglade_best_room = 3\nmossglade_coins_total=  500  \n", both,
         Form::Mended, 0},
        {"keys out of order", "mossglade-prefs 1\nmossglade_coins_total=500\nmossglade_best_room=3\n", both,
         Form::Mended, 0},
        {"everything at once", "\xEF\xBB\xBF mossglade-prefs 1\r\n\r\n mossglade_best_room=3 \r\nmossglade_coins_total=500" +
                                   std::string(3, '\0'),
         both, Form::Mended, 0},
        {"a value above 32 bits", "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=2147483648\n",
         {{"mossglade_best_room", 3}}, Form::Mended, 1},
        {"a value below 32 bits", "mossglade-prefs 1\nmossglade_best_room=-2147483649\nmossglade_coins_total=500\n",
         {{"mossglade_coins_total", 500}}, Form::Mended, 1},
        {"bad lines among good ones",
         "mossglade-prefs 1\nmossglade_best_room=3x\nno equals\n=5\nbad key=1\nempty=\nmossglade_coins_total=500\n"
         "mossglade_best_room=+4\n",
         {{"mossglade_coins_total", 500}}, Form::Mended, 6},
        {"no header", "mossglade_best_room=3\nmossglade_coins_total=500\n", both, Form::Mended, 0},
        {"the same key twice, the last wins", "mossglade-prefs 1\nmossglade_best_room=2\nmossglade_best_room=3\n",
         {{"mossglade_best_room", 3}}, Form::Mended, 0},
        {"a torn last line", "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coi",
         {{"mossglade_best_room", 3}}, Form::Mended, 1},
        {"header only", "mossglade-prefs 1\n", {}, Form::Clean, 0},
        {"a newer version", "mossglade-prefs 2\nmossglade_best_room=3\nmossglade_coins_total=500\nshiny:new=thing\n",
         both, Form::Newer, 1},
    };
    for (const auto& c : cases) {
        const PreferencesText r = PreferencesText::Read(c.text);
        EXPECT_EQ(r.entries, c.expected) << c.what;
        EXPECT_EQ(r.form, c.form) << c.what;
        EXPECT_EQ(r.badLines, c.badLines) << c.what;
    }
    EXPECT_EQ(PreferencesText::Read("mossglade-prefs 7\n").version, 7);
}

// Only a file with nothing usable in it is damaged.
TEST(FilePreferencesRead, DamagedOnlyWhenNothingIsUsable) {
    for (const std::string& text : {std::string("\x01\x02\xff garbage"), std::string("mossglade-prefs 1\nmossglade_be"),
                                    std::string("not a save file\nmossglade_best_room=\n"), std::string(),
                                    std::string(64, '\0'), std::string("\r\n\r\n  \n"),
                                    std::string("mossglade-prefsx\n")}) {
        const PreferencesText r = PreferencesText::Read(text);
        EXPECT_EQ(r.form, Form::Damaged) << testing::PrintToString(text);
        EXPECT_TRUE(r.entries.empty());
    }
}

// On disk: an odd file is read, left as it is until the first save, and that
// save keeps the original as a numbered backup before writing a clean file.
TEST_F(TempDir, AFileThatNeededMendingIsKeptAsABackupAtTheFirstSave) {
    const struct {
        const char* what;
        std::string text;
        int bestRoom;  // 0: none read
    } cases[] = {
        {"CRLF", "mossglade-prefs 1\r\nmossglade_best_room=3\r\nmossglade_coins_total=500\r\n", 3},
        {"a bad line", "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=99999999999\n", 3},
        {"damaged", "\x01\x02\xff garbage", 0},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRaw(c.text);
        FilePreferences p(file);
        EXPECT_EQ(p.GetInt("mossglade_best_room", 0), c.bestRoom) << c.what;
        EXPECT_EQ(ReadRaw(file), c.text) << c.what << ": reading changes nothing";
        EXPECT_FALSE(fs::exists(dir / "progress.prefs.corrupt-1")) << c.what << ": no copy before a save";
        p.SetInt("mossglade_best_room", 4);
        ASSERT_TRUE(p.Save()) << c.what << ": " << p.LastMessage();
        EXPECT_EQ(ReadRaw(dir / "progress.prefs.corrupt-1"), c.text) << c.what;
        FilePreferences again(file);
        EXPECT_EQ(again.GetInt("mossglade_best_room", 0), 4) << c.what;
        EXPECT_EQ(PreferencesText::Read(ReadRaw(file)).form, Form::Clean) << c.what;
        // A clean file needs no second copy.
        p.SetInt("mossglade_best_room", 5);
        ASSERT_TRUE(p.Save());
        EXPECT_FALSE(fs::exists(dir / "progress.prefs.corrupt-2")) << c.what;
    }
    // The damaged file's message says so, for the log.
    WriteRaw("garbage");
    EXPECT_NE(FilePreferences(file).LastMessage().find("damaged"), std::string::npos);
}

TEST_F(TempDir, NumberedBackupsAreNeverOverwrittenAndTheLastTenKept) {
    WriteRaw(dir / "progress.prefs.corrupt", "an old single copy");
    WriteRaw(dir / "progress.prefs.corrupt-3", "an older incident");
    for (int incident = 0; incident < 12; ++incident) {
        const std::string text = "mossglade-prefs 1\r\nmossglade_best_room=" + std::to_string(incident) + "\r\n";
        WriteRaw(text);
        FilePreferences p(file);
        p.SetInt("x", incident);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
        EXPECT_EQ(ReadRaw(dir / ("progress.prefs.corrupt-" + std::to_string(4 + incident))), text)
            << "incident " << incident << " takes the next free number";
        if (incident == 0) {
            EXPECT_EQ(ReadRaw(dir / "progress.prefs.corrupt-3"), "an older incident");
        }
    }
    // Numbers 4..15 were made; with the older 3 that is thirteen, of which the last ten stay.
    std::vector<std::string> kept;
    for (const std::string& name : Names()) {
        if (name.rfind("progress.prefs.corrupt-", 0) == 0) kept.push_back(name.substr(23));
    }
    std::vector<int> numbers;
    for (const auto& k : kept) numbers.push_back(std::stoi(k));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(ReadRaw(dir / "progress.prefs.corrupt"), "an old single copy") << "not ours to remove";
}

// A file that exists but cannot be read is never written over: the session
// plays on with saving off, and says why.
TEST_F(TempDir, WhatCannotBeReadIsLeftAsItIsAndSavingIsOff) {
    const std::string progress = "mossglade-prefs 1\nmossglade_best_room=6\nmossglade_coins_total=500\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;  // the file is exactly as it was
        FilePreferences::Io io;
    };
    auto unchanged = [&] { EXPECT_EQ(ReadRaw(file), progress); };
    // Root reads a mode-000 file anyway: the reader is made to say what
    // opening it says to anyone else.
    FilePreferences::Io deniedIo;
    deniedIo.read = [](const fs::path& p, std::size_t) {
        FileRead r;
        r.status = FileStatus::Unreadable;
        r.message = p.string() + ": cannot open: Permission denied";
        return r;
    };
    std::vector<Case> cases;
    cases.push_back({"permission denied", [&] { WriteRaw(progress); }, unchanged, deniedIo});
    cases.push_back({"a folder in its place", [&] { fs::create_directory(file); },
                     [&] {
                         EXPECT_TRUE(fs::is_directory(file));
                         EXPECT_TRUE(fs::is_empty(file));
                     },
                     {}});
    cases.push_back({"a FIFO in its place", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
                     [&] { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))); }, {}});
    cases.push_back({"a device in its place", [&] { fs::create_symlink("/dev/zero", file); },
                     [&] {
                         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
                         EXPECT_EQ(fs::read_symlink(file), "/dev/zero");
                     },
                     {}});
    cases.push_back({"100 MB", [&] {
                         WriteRaw(progress);
                         fs::resize_file(file, 100u << 20);
                     },
                     [&] { EXPECT_EQ(fs::file_size(file), 100u << 20); }, {}});
    for (Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        bool readWhole = false;
        FilePreferences::Io io = c.io;
        if (!io.read) {
            io.read = [&](const fs::path& p, std::size_t max) {
                FileRead r = ReadRegularFile(p, max);
                readWhole = readWhole || r.bytes.size() > max;
                return r;
            };
        }
        std::vector<std::string> log;
        FilePreferences p(file, [&](const std::string& m) { log.push_back(m); }, io);
        EXPECT_TRUE(p.SavingOff()) << c.what;
        EXPECT_EQ(p.Trouble().kind, Kind::CannotRead) << c.what;
        ASSERT_FALSE(log.empty()) << c.what << ": the log says so";
        EXPECT_NE(log[0].find("will not be saved"), std::string::npos) << c.what << ": " << log[0];
        // The session plays on: values are kept in memory, never written.
        p.SetInt("mossglade_best_room", 1);
        p.SetInt("mossglade_coins_total", 12);
        EXPECT_FALSE(p.Save()) << c.what;
        EXPECT_FALSE(p.Save()) << c.what;
        EXPECT_EQ(p.GetInt("mossglade_coins_total", 0), 12) << c.what;
        c.check();
        EXPECT_FALSE(readWhole) << c.what;
        for (const std::string& name : Names()) {
            EXPECT_TRUE(name == "progress.prefs" || name == "progress.prefs.lock") << c.what << ": wrote " << name;
        }
        // The game's line for the title and the end panel.
        Preferences::SetCurrent(&p);
        EXPECT_EQ(MetaSave::Notice(), "Progress can't be read, so this session won't be saved") << c.what;
        Preferences::SetCurrent(nullptr);
    }
}

// The same with a real mode-000 file, where the test is not run as root
// (root reads it, which the case above stands in for).
TEST_F(TempDir, AModeZeroFileIsLeftAsItIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a mode-000 file; covered by the injected reader above";
    const std::string progress = "mossglade-prefs 1\nmossglade_coins_total=500\n";
    WriteRaw(progress);
    fs::permissions(file, fs::perms::none);
    FilePreferences p(file);
    EXPECT_EQ(p.Trouble().kind, Kind::CannotRead);
    p.SetInt("mossglade_coins_total", 1);
    EXPECT_FALSE(p.Save());
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadRaw(file), progress);
}

// A newer version's file is read for what this version understands and never
// overwritten (it may hold more than this version can write back).
TEST_F(TempDir, ANewerVersionsFileIsReadButNotOverwritten) {
    const std::string newer = "mossglade-prefs 2\nmossglade_best_room=8\nmossglade_coins_total=900\nfuture:thing=1\n";
    WriteRaw(newer);
    FilePreferences p(file);
    EXPECT_EQ(p.GetInt("mossglade_best_room", 0), 8);
    EXPECT_EQ(p.GetInt("mossglade_coins_total", 0), 900);
    EXPECT_EQ(p.Trouble().kind, Kind::NewerFormat);
    p.SetInt("mossglade_best_room", 9);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(ReadRaw(file), newer);
    Preferences::SetCurrent(&p);
    EXPECT_EQ(MetaSave::Notice(), "Progress was saved by a newer version, so this session won't be saved");
}

// A leftover temporary file that is a symlink is never followed, and a
// symlinked save is written through to its target.
TEST_F(TempDir, LinksAreNeitherFollowedByTheTemporaryFileNorReplaced) {
    const fs::path victim = dir / "victim.txt";
    WriteRaw(victim, "not yours");
    fs::create_symlink(victim, dir / "progress.prefs.tmp");              // what an older version used
    fs::create_symlink(victim, dir / "progress.prefs.tmp-1-0-1");        // a guess at a unique name
    {
        FilePreferences p(file);
        p.SetInt("mossglade_best_room", 2);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
    }
    EXPECT_EQ(ReadRaw(victim), "not yours");
    EXPECT_EQ(FilePreferences(file).GetInt("mossglade_best_room", 0), 2);

    // A symlinked save (a dotfiles folder, a synced folder) stays a link.
    const fs::path elsewhere = dir / "synced";
    fs::create_directories(elsewhere);
    fs::remove(file);
    WriteRaw(elsewhere / "real.prefs", "mossglade-prefs 1\nmossglade_coins_total=40\n");
    fs::create_symlink(fs::path("synced") / "real.prefs", file);  // relative, as people make them
    {
        FilePreferences p(file);
        EXPECT_EQ(p.GetInt("mossglade_coins_total", 0), 40);
        p.SetInt("mossglade_coins_total", 45);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(ReadRaw(elsewhere / "real.prefs"), "mossglade-prefs 1\nmossglade_coins_total=45\n");

    // A link whose target does not exist yet: the target is made.
    fs::remove(file);
    fs::create_symlink(elsewhere / "new.prefs", file);
    {
        FilePreferences p(file);
        p.SetInt("k", 1);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_EQ(ReadRaw(elsewhere / "new.prefs"), "mossglade-prefs 1\nk=1\n");
}

// Failed saves name their reason in plain words, keep the values in memory,
// leave the stored file as it was, and clear once a save succeeds.
TEST_F(TempDir, FailedSavesSayWhyAndRecover) {
    const std::string stored = "mossglade-prefs 1\nmossglade_coins_total=500\n";
    int failWith = 0;
    FilePreferences::Io io;
    io.write = [&](int fd, const char* data, std::size_t size) -> long {
        if (failWith != 0) {
            errno = failWith;
            return -1;
        }
        return static_cast<long>(::write(fd, data, size));
    };
    const struct {
        int err;
        const char* reason;
    } cases[] = {{ENOSPC, "disk full"}, {EDQUOT, "disk full"}, {EROFS, "the folder is read-only"},
                 {EACCES, "the folder is read-only"}, {EIO, "disk error"}};
    for (const auto& c : cases) {
        WriteRaw(stored);
        FilePreferences p(file, {}, io);
        Preferences::SetCurrent(&p);
        failWith = c.err;
        MetaSave::AddCoins(25);
        EXPECT_EQ(p.Trouble().kind, Kind::SaveFailed) << c.reason;
        EXPECT_EQ(p.Trouble().reason, c.reason);
        EXPECT_EQ(MetaSave::Notice(), std::string("Progress not saved: ") + c.reason);
        EXPECT_EQ(MetaSave::TotalCoins(), 525) << "kept in memory";
        EXPECT_EQ(ReadRaw(file), stored) << c.reason;
        for (const std::string& name : Names()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.reason << ": left " << name;
        }
        failWith = 0;
        MetaSave::AddCoins(5);
        EXPECT_EQ(p.Trouble().kind, Kind::None) << c.reason;
        EXPECT_EQ(MetaSave::Notice(), "");
        EXPECT_EQ(FilePreferences(file).GetInt("mossglade_coins_total", 0), 530) << "the failed run's coins too";
        Preferences::SetCurrent(nullptr);
    }

    // A data folder that is a file.
    const fs::path blocked = dir / "not-a-dir";
    WriteRaw(blocked, "x");
    FilePreferences p(blocked / "progress.prefs");
    p.SetInt("k", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(p.Trouble().reason, "the save folder is a file");
    EXPECT_EQ(p.GetInt("k", 0), 1) << "the values stay in memory";
    EXPECT_EQ(ReadRaw(blocked), "x");
}

// The real thing where it can be made: a folder nobody may write to.
TEST_F(TempDir, AReadOnlyFolderFailsTheSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder; the injected write error stands in";
    FilePreferences p(file);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    p.SetInt("k", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(p.Trouble().reason, "the folder is read-only");
}

// How two copies' values combine, key by key.
TEST(SharedPreferences, MergeRulesCombineThisCopysChangesWithWhatIsStored) {
    SharedPreferences mine;
    mine.Synced({{"coins", 100}, {"best", 3}, {"sound", 1}, {"untouched", 7}, {"gone", 1}});
    mine.SetMerge("coins", PreferencesStore::Merge::Sum);
    mine.SetMerge("best", PreferencesStore::Merge::Max);
    mine.SetMerge("cap", PreferencesStore::Merge::Sum);
    mine.SetInt("coins", 130);  // this copy banked 30
    mine.SetInt("best", 5);
    mine.SetInt("sound", 0);
    mine.DeleteKey("gone");
    mine.Synced(mine.MergedOnto({}));  // nothing was stored meanwhile
    EXPECT_EQ(mine.Entries(), (PreferenceEntries{{"best", 5}, {"coins", 30}, {"sound", 0}}));

    mine.Synced({{"coins", 100}, {"best", 3}, {"sound", 1}, {"untouched", 7}, {"cap", INT_MAX - 5}});
    mine.SetInt("coins", 130);
    mine.SetInt("best", 5);
    mine.SetInt("sound", 0);
    mine.SetInt("cap", INT_MAX);
    // Another copy banked 60 coins, reached room 8, turned the music off and
    // changed a key this copy never touched.
    const PreferenceEntries stored{{"coins", 160}, {"best", 8}, {"sound", 1}, {"music", 0}, {"untouched", 9},
                                   {"cap", INT_MAX - 1}};
    const PreferenceEntries merged = mine.MergedOnto(stored);
    EXPECT_EQ(merged.at("coins"), 190) << "stored plus what this copy added";
    EXPECT_EQ(merged.at("best"), 8) << "the larger";
    EXPECT_EQ(merged.at("sound"), 0) << "as this copy last set it";
    EXPECT_EQ(merged.at("music"), 0) << "kept as stored";
    EXPECT_EQ(merged.at("untouched"), 9) << "kept as stored";
    EXPECT_EQ(merged.at("cap"), INT_MAX) << "saturates";

    // Absorbing another copy's save keeps this copy's change pending.
    mine.Absorb(stored);
    EXPECT_EQ(mine.GetInt("coins", 0), 190);
    EXPECT_TRUE(mine.HasPendingChanges());
    EXPECT_EQ(mine.MergedOnto(stored).at("coins"), 190) << "what was added counts once";
    EXPECT_EQ(mine.MergedOnto({{"coins", 200}}).at("coins"), 230);
}

// Two whole copies of one store (the web page's item and its durable record):
// counters and records the larger, settings from the later copy.
TEST(MergeRules, ReconcileTakesTheLargerCountersAndTheLaterSettings) {
    const MergeTable rules{{"coins", PreferencesStore::Merge::Sum}, {"best", PreferencesStore::Merge::Max}};
    const PreferenceEntries later{{"coins", 40}, {"best", 3}, {"sound", 0}};
    const PreferenceEntries earlier{{"coins", 55}, {"best", 5}, {"sound", 1}, {"music", 1}, {"extra", 9}};
    const PreferenceEntries merged = MergeRules::Reconcile(rules, later, earlier);
    EXPECT_EQ(merged, (PreferenceEntries{{"best", 5}, {"coins", 55}, {"sound", 0}}))
        << "a setting absent from the later copy was deleted there";
    EXPECT_EQ(MergeRules::Reconcile(rules, earlier, later).at("sound"), 1);
    // The same rules a save applies, one key at a time.
    EXPECT_EQ(MergeRules::OntoStored(PreferencesStore::Merge::Sum, 100, 30, 20), 110);
    EXPECT_EQ(MergeRules::OntoStored(PreferencesStore::Merge::Sum, std::nullopt, 30, std::nullopt), 30);
    EXPECT_EQ(MergeRules::OntoStored(PreferencesStore::Merge::Sum, INT_MAX - 1, 10, 0), INT_MAX);
    EXPECT_EQ(MergeRules::OntoStored(PreferencesStore::Merge::Max, 7, 4, 1), 7);
    EXPECT_EQ(MergeRules::OntoStored(PreferencesStore::Merge::Latest, 7, 4, 1), 4);
}

TEST_F(TempDir, TwoCopiesOnOneFileKeepEachOthersProgress) {
    FilePreferences first(file);
    FilePreferences second(file);
    Preferences::SetCurrent(&first);
    MetaSave::RecordRoom(6);
    MetaSave::AddCoins(30);
    first.SetInt("mossglade_sound", 0);
    first.Save();
    Preferences::SetCurrent(&second);
    MetaSave::RecordRoom(4);
    MetaSave::AddCoins(30);
    EXPECT_EQ(MetaSave::TotalCoins(), 60) << "this copy now shows both";
    EXPECT_EQ(MetaSave::BestRoom(), 6);
    FilePreferences after(file);
    EXPECT_EQ(after.GetInt("mossglade_coins_total", 0), 60);
    EXPECT_EQ(after.GetInt("mossglade_best_room", 0), 6);
    EXPECT_EQ(after.GetInt("mossglade_sound", 1), 0) << "a setting the second copy never changed is kept";
}

// Two processes saving at the same moment, round after round, lose nothing.
TEST_F(TempDir, TwoProcessesSavingAtOnceLoseNoCoinAndNoBestRoom) {
    constexpr int Rounds = 200;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(go[1]);
            char byte;
            if (::read(go[0], &byte, 1) != 1) ::_exit(3);
            FilePreferences store(file);
            Preferences::SetCurrent(&store);
            for (int i = 1; i <= Rounds; ++i) {
                // The first copy climbs to room 150, the second to 200.
                MetaSave::RecordRoom(c == 0 ? (i * 3) / 4 : i);
                MetaSave::AddCoins(c == 0 ? 1 : 2);
            }
            // A save that met the other copy's lock is tried again, as the
            // host does every frame and when the game quits.
            store.RetryFailedSave(true);
            ::_exit(store.Trouble().kind == Kind::None ? 0 : 2);
        }
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "gg", 2), 2);  // both start together
    ::close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed: status " << status;
    }
    FilePreferences after(file);
    EXPECT_TRUE(after.LastMessage().empty()) << after.LastMessage();
    EXPECT_EQ(after.GetInt("mossglade_coins_total", 0), Rounds * 1 + Rounds * 2);
    EXPECT_EQ(after.GetInt("mossglade_best_room", 0), Rounds);
}

// A process killed at any moment of a save loop leaves a file holding either
// the old or the new values, never a torn one.
TEST_F(TempDir, KilledDuringSaveLoopLeavesOldOrNewFile) {
    {
        FilePreferences seed(file);
        seed.SetInt("a", 0);
        seed.SetInt("b", 0);
        ASSERT_TRUE(seed.Save());
    }
    for (int round = 0; round < 5; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FilePreferences p(file);
            for (int i = 1;; ++i) {
                // Both keys always change together: a torn file would mix them.
                p.SetInt("a", i);
                p.SetInt("b", -i);
                p.Save();
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        FilePreferences after(file);
        EXPECT_TRUE(after.LastMessage().empty()) << "round " << round << ": " << after.LastMessage();
        ASSERT_TRUE(after.HasKey("a") && after.HasKey("b")) << "round " << round;
        EXPECT_EQ(after.GetInt("a", 1), -after.GetInt("b", 1)) << "round " << round;
        // And the next copy saves over whatever the killed one left.
        after.SetInt("a", 0);
        after.SetInt("b", 0);
        ASSERT_TRUE(after.Save()) << after.LastMessage();
    }
    for (const std::string& name : Names()) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a killed save's leftover is cleared: " << name;
    }
}

TEST(FilePreferencesParse, SerializeThenParseIsIdentity) {
    PreferenceEntries in{{"x", 1}, {"y_z", -5}, {"k", INT_MIN}};
    PreferenceEntries out;
    ASSERT_TRUE(PreferencesText::Parse(PreferencesText::Serialize(in), out));
    EXPECT_EQ(in, out);
    EXPECT_EQ(PreferencesText::Read(PreferencesText::Serialize(in)).form, Form::Clean);
}

// --- lifetime progress ---------------------------------------------------------

class MetaSaveTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(MetaSave::Notice(), "") << "nothing to say while progress is kept";
}

TEST_F(MetaSaveTest, CoinsBankOnlyPositiveAmounts) {
    MetaSave::AddCoins(0);
    MetaSave::AddCoins(-5);
    EXPECT_EQ(store.SaveCount(), 0) << "a run with no coins does not touch the store";
    EXPECT_FALSE(store.HasKey(MetaSave::CoinsKey));
    MetaSave::AddCoins(12);
    MetaSave::AddCoins(30);
    EXPECT_EQ(MetaSave::TotalCoins(), 42);
    EXPECT_EQ(store.SaveCount(), 2);
}

TEST_F(MetaSaveTest, CoinTotalSaturatesInsteadOfWrapping) {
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
    EXPECT_FALSE(store.HasKey(MetaSave::BestRoomKey));
}

TEST_F(MetaSaveTest, StoredValuesAreShownAsTheyAreEvenIfOdd) {
    // Values are neither validated nor clamped: a negative best room is kept.
    store.SetInt(MetaSave::BestRoomKey, -4);
    EXPECT_EQ(MetaSave::BestRoom(), -4);
    MetaSave::RecordRoom(1);
    EXPECT_EQ(MetaSave::BestRoom(), 1);
}

// The line the screens show follows the store: a failed save until one
// succeeds, saving off for the session.
TEST(MetaSaveNotice, FollowsTheStoresResult) {
    RefusingStore store;
    Preferences::SetCurrent(&store);
    EXPECT_EQ(MetaSave::Notice(), "");
    MetaSave::AddCoins(5);
    EXPECT_EQ(MetaSave::Notice(), "Progress not saved: disk full");
    store.reason = "the folder is read-only";
    MetaSave::RecordRoom(2);
    EXPECT_EQ(MetaSave::Notice(), "Progress not saved: the folder is read-only");
    store.refuse = false;
    MetaSave::RecordRoom(3);
    EXPECT_EQ(MetaSave::Notice(), "");

    // A store that fails without saying why still gets a line.
    store.refuse = true;
    store.silent = true;
    MetaSave::AddCoins(1);
    EXPECT_EQ(MetaSave::Notice(), "Progress not saved");
    MemoryPreferences other;
    Preferences::SetCurrent(&other);
    EXPECT_EQ(MetaSave::Notice(), "") << "the line belongs to the store that failed";
    Preferences::SetCurrent(&store);
    store.refuse = false;
    MetaSave::AddCoins(1);
    EXPECT_EQ(MetaSave::Notice(), "");
    Preferences::SetCurrent(nullptr);
}

// The same property the fuzz target checks, over a fixed set of damaged files,
// so every compiler's build runs it: any bytes parse or are refused, and what
// parses survives a save and a re-read unchanged.
TEST(FilePreferencesParse, DamagedFilesNeverCrashAndWhatParsesRoundTrips) {
    const std::string valid = "mossglade-prefs 1\nmossglade_best_room=3\nmossglade_coins_total=120\n";
    Rng rng(20261222);
    int parsed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = valid;
        int edits = 1 + rng.Next(4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = static_cast<std::size_t>(rng.Next(static_cast<int>(text.size()) + 1));
            switch (rng.Next(3)) {
                case 0: if (at < text.size()) text[at] = static_cast<char>(rng.Next(256)); break;
                case 1: text.insert(at, 1, static_cast<char>(rng.Next(256))); break;
                default: text = text.substr(0, at); break;
            }
        }
        PreferenceEntries entries;
        if (!PreferencesText::Parse(text, entries)) continue;
        ++parsed;
        PreferenceEntries again;
        ASSERT_TRUE(PreferencesText::Parse(PreferencesText::Serialize(entries), again)) << text;
        EXPECT_EQ(again, entries);
    }
    EXPECT_GT(parsed, 0) << "some edits (a digit for a digit) leave a valid file";
}
