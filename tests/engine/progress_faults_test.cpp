// The saved progress where things go wrong: a lock that cannot be used or is
// held elsewhere, reads that fail once, a file emptied under the game, backup
// numbers at their end, headers of other versions, and the single-fault sweep
// over every system call a save makes. Each case is a way a year of progress
// could have been lost; each must end with every banked coin kept.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/MetaSave.h"
#include "platform/core/Preferences.h"
#include "platform/storage/FilePreferences.h"

namespace fs = std::filesystem;

namespace {

using Kind = PreferencesTrouble::Kind;

class ProgressFaults : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("mossglade-faults-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "progress.prefs";
    }
    void TearDown() override {
        Preferences::SetCurrent(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void WriteRaw(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string ReadRaw(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int StoredCoins(const fs::path& p) { return FilePreferences(p).GetInt(MetaSave::CoinsKey, 0); }

    fs::path dir;
    fs::path file;
};

// Another process holding a flock on `lock` until the returned pipe is closed.
struct LockHolder {
    pid_t pid = -1;
    int release = -1;
    explicit LockHolder(const fs::path& lock) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
            char byte = 'y';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
            ::read(go[0], &byte, 1);  // until the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        if (::read(ready[0], &byte, 1) != 1) pid = -1;
        ::close(ready[0]);
        release = go[1];
    }
    void Release() {
        if (release >= 0) ::close(release);
        release = -1;
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~LockHolder() { Release(); }
};

}  // namespace

// A lock file that cannot be opened is no lock: the save fails with a notice
// and leaves the file alone, instead of going ahead unlocked.
TEST_F(ProgressFaults, ALockFileThatCannotBeUsedFailsTheSaveAndLeavesTheFileAlone) {
    const std::string stored = "mossglade-prefs 1\nmossglade_coins_total=500\n";
    const fs::path lock = dir / "progress.prefs.lock";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }, "its lock file is a folder"},
        {"a symlink", [&] {
             WriteRaw(dir / "elsewhere", "");
             fs::create_symlink(dir / "elsewhere", lock);
         }, "its lock file is a link"},
        {"a dangling symlink", [&] { fs::create_symlink(dir / "nowhere", lock); }, "its lock file is a link"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "its lock file is not a file"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRaw(file, stored);
        c.make();
        FilePreferences p(file);
        Preferences::SetCurrent(&p);
        MetaSave::AddCoins(25);
        EXPECT_EQ(p.Trouble().kind, Kind::SaveFailed) << c.what;
        EXPECT_EQ(p.Trouble().reason, c.reason) << c.what;
        EXPECT_EQ(MetaSave::Notice(), std::string("Progress not saved: ") + c.reason) << c.what;
        EXPECT_EQ(ReadRaw(file), stored) << c.what << ": nothing is written without the lock";
        EXPECT_EQ(MetaSave::TotalCoins(), 525) << c.what << ": kept in memory";
        // Mended, the next save takes the lock and keeps the coins.
        fs::remove(lock);
        MetaSave::AddCoins(5);
        EXPECT_EQ(p.Trouble().kind, Kind::None) << c.what;
        EXPECT_EQ(StoredCoins(file), 530) << c.what;
        Preferences::SetCurrent(nullptr);
    }
}

// Eight copies on one file whose lock is a folder, a symlink or a FIFO: no
// save goes ahead unlocked, and once the lock can be used again every copy's
// coins are there, exactly.
TEST_F(ProgressFaults, EightCopiesWithABrokenLockLoseNoCoin) {
    constexpr int Copies = 8;
    constexpr int Rounds = 30;
    const fs::path lock = dir / "progress.prefs.lock";
    for (const char* form : {"folder", "symlink", "fifo"}) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=1000\n");
        if (std::string(form) == "folder") fs::create_directory(lock);
        if (std::string(form) == "symlink") fs::create_symlink(dir / "progress.prefs", lock);
        if (std::string(form) == "fifo") ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0);
        int go[2], mended[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(mended), 0);
        std::vector<pid_t> children;
        for (int c = 0; c < Copies; ++c) {
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(go[1]);
                ::close(mended[1]);
                char byte;
                if (::read(go[0], &byte, 1) != 1) ::_exit(3);
                FilePreferences store(file);
                Preferences::SetCurrent(&store);
                for (int i = 0; i < Rounds; ++i) MetaSave::AddCoins(c + 1);
                if (store.Trouble().kind != Kind::SaveFailed) ::_exit(4);  // saved without a lock
                ::read(mended[0], &byte, 1);  // the lock is mended when this end closes
                for (int tries = 0; tries < 200 && !store.Save(); ++tries) ::usleep(5000);
                ::_exit(store.Trouble().kind == Kind::None ? 0 : 2);
            }
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(mended[0]);
        ASSERT_EQ(::write(go[1], "gggggggg", Copies), Copies);
        ::close(go[1]);
        // Every copy has banked its coins against the broken lock before it is mended.
        ::usleep(300000);
        EXPECT_EQ(StoredCoins(file), 1000) << form << ": a save went ahead without the lock";
        fs::remove_all(lock);
        ::close(mended[1]);
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << form << ": status " << status;
        }
        int banked = 0;
        for (int c = 0; c < Copies; ++c) banked += Rounds * (c + 1);
        EXPECT_EQ(StoredCoins(file), 1000 + banked) << form;
    }
}

// Two data folders linking one file exclude each other: the lock sits beside
// the file the links resolve to.
TEST_F(ProgressFaults, TheLockSitsBesideTheFileALinkResolvesTo) {
    const fs::path real = dir / "real.prefs";
    WriteRaw(real, "mossglade-prefs 1\nmossglade_coins_total=10\n");
    fs::create_directories(dir / "a");
    fs::create_symlink(real, dir / "a" / "progress.prefs");
    FilePreferences viaLink(dir / "a" / "progress.prefs");
    LockHolder other(dir / "real.prefs.lock");
    ASSERT_GT(other.pid, 0);
    viaLink.SetInt(MetaSave::CoinsKey, 15);
    EXPECT_FALSE(viaLink.Save()) << "the other copy holds the real file's lock";
    EXPECT_EQ(viaLink.Trouble().reason, "another copy of the game is saving");
    EXPECT_FALSE(fs::exists(dir / "a" / "progress.prefs.lock")) << "no lock beside the link";
    other.Release();
    EXPECT_TRUE(viaLink.Save()) << viaLink.LastMessage();
    EXPECT_EQ(StoredCoins(real), 15);
}

// A lock held elsewhere never stops the game: the save gives up at once with
// the notice, and the host's per-frame retry saves once the lock is free,
// without the game saving again.
TEST_F(ProgressFaults, AHeldLockIsRetriedAcrossFramesUntilItIsFree) {
    WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=100\n");
    FilePreferences p(file);
    Preferences::SetCurrent(&p);
    LockHolder other(dir / "progress.prefs.lock");
    ASSERT_GT(other.pid, 0);
    MetaSave::AddCoins(7);
    EXPECT_EQ(MetaSave::Notice(), "Progress not saved: another copy of the game is saving");
    p.RetryFailedSave(false);  // a frame while the lock is still held
    EXPECT_EQ(p.Trouble().kind, Kind::SaveFailed);
    other.Release();
    for (int frame = 0; frame < 200 && p.Trouble().kind != Kind::None; ++frame) {
        p.RetryFailedSave(false);
        ::usleep(5000);
    }
    EXPECT_EQ(MetaSave::Notice(), "");
    EXPECT_EQ(StoredCoins(file), 107);
    // Nothing failed: frames cost nothing and save nothing.
    const int saves = p.SaveCount();
    p.RetryFailedSave(false);
    EXPECT_EQ(p.SaveCount(), saves);
}

// The temporary-file clean-up removes only what a save that is gone left.
TEST_F(ProgressFaults, TheCleanUpKeepsTemporaryFilesOfLiveCopies) {
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const fs::path live = dir / ("progress.prefs.tmp-" + std::to_string(::getppid()) + "-0-1");
    const fs::path gone = dir / ("progress.prefs.tmp-" + std::to_string(dead) + "-0-1");
    WriteRaw(live, "a save in flight");
    WriteRaw(gone, "a killed save's leftover");
    FilePreferences p(file);
    p.SetInt("k", 1);
    ASSERT_TRUE(p.Save()) << p.LastMessage();
    EXPECT_EQ(ReadRaw(live), "a save in flight");
    EXPECT_FALSE(fs::exists(gone));
}

// One failed read while saving is one failed save: the changes stay and the
// next save keeps them. A file unreadable at start is read again at each
// save and merged once it can be read, never overwritten.
TEST_F(ProgressFaults, AFailedReadFailsOneSaveAndAnUnreadableFileIsReadAgain) {
    WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=100\nmossglade_best_room=4\n");
    bool failRead = false;
    FilePreferences::Io io;
    io.read = [&](const fs::path& p, std::size_t max) {
        if (!failRead) return ReadRegularFile(p, max);
        FileRead r;
        r.status = FileStatus::Unreadable;
        r.message = p.string() + ": read failed: Input/output error";
        return r;
    };
    {
        FilePreferences p(file, {}, io);
        Preferences::SetCurrent(&p);
        failRead = true;
        MetaSave::AddCoins(20);
        EXPECT_EQ(p.Trouble().kind, Kind::SaveFailed) << "a failed save, not a file to leave alone";
        EXPECT_FALSE(p.SavingOff());
        failRead = false;
        MetaSave::AddCoins(3);
        EXPECT_EQ(p.Trouble().kind, Kind::None);
        EXPECT_EQ(StoredCoins(file), 123) << "the failed save's coins too";
        Preferences::SetCurrent(nullptr);
    }
    // Unreadable at start, readable later (and changed meanwhile by another copy).
    failRead = true;
    FilePreferences p(file, {}, io);
    Preferences::SetCurrent(&p);
    EXPECT_EQ(p.Trouble().kind, Kind::CannotRead);
    MetaSave::AddCoins(10);
    EXPECT_EQ(MetaSave::Notice(), "Progress can't be read, so this session won't be saved");
    EXPECT_EQ(StoredCoins(file), 123) << "left as it is";
    WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=200\nmossglade_best_room=6\nmossglade_sound=0\n");
    failRead = false;
    MetaSave::AddCoins(5);
    EXPECT_EQ(p.Trouble().kind, Kind::None);
    FilePreferences after(file);
    EXPECT_EQ(after.GetInt(MetaSave::CoinsKey, 0), 215) << "merged: stored plus this session's 15";
    EXPECT_EQ(after.GetInt(MetaSave::BestRoomKey, 0), 6);
    EXPECT_EQ(after.GetInt("mossglade_sound", 1), 0);
}

// A signal cutting an open short is tried again, not taken for a bad file.
TEST_F(ProgressFaults, AnInterruptedOpenIsTriedAgain) {
    WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=100\n");
    int interrupts = 0;
    FilePreferences::Io io;
    io.fault = [&](FileCall call) { return call == FileCall::Open && interrupts++ < 3 ? EINTR : 0; };
    FilePreferences p(file, {}, io);
    EXPECT_EQ(p.Trouble().kind, Kind::None);
    EXPECT_EQ(p.GetInt(MetaSave::CoinsKey, 0), 100);
    interrupts = 0;
    Preferences::SetCurrent(&p);
    MetaSave::AddCoins(1);
    EXPECT_EQ(p.Trouble().kind, Kind::None);
    EXPECT_EQ(StoredCoins(file), 101);
}

// An outside program truncating the file and rewriting it in place: at the
// save it is empty (or damaged), and what this session read is saved again
// rather than replaced by this session's coins alone.
TEST_F(ProgressFaults, AFileFoundEmptyAtTheSaveIsNeverReplacedByLess) {
    for (const std::string& now : {std::string(), std::string("\x01\x02 torn"), std::string("mossglade-prefs 1\nmossglade_co")}) {
        WriteRaw(file, "mossglade-prefs 1\nmossglade_coins_total=100000\nmossglade_best_room=9\n");
        FilePreferences p(file);
        Preferences::SetCurrent(&p);
        WriteRaw(file, now);
        MetaSave::AddCoins(1);
        EXPECT_EQ(p.Trouble().kind, Kind::None) << testing::PrintToString(now);
        FilePreferences after(file);
        EXPECT_EQ(after.GetInt(MetaSave::CoinsKey, 0), 100001) << testing::PrintToString(now);
        EXPECT_EQ(after.GetInt(MetaSave::BestRoomKey, 0), 9) << testing::PrintToString(now);
        Preferences::SetCurrent(nullptr);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("progress.prefs.corrupt-", 0) == 0) fs::remove(e.path());
    }
}

// Backup numbers at the end of their range: the next copy still gets a name
// of its own within bounds, and only the last ten are kept.
TEST_F(ProgressFaults, BackupNumbersNeverOverflowAndTheLastTenStay) {
    WriteRaw(dir / "progress.prefs.corrupt-9223372036854775807", "the oldest");
    WriteRaw(dir / "progress.prefs.corrupt-999999999", "older");
    for (int incident = 0; incident < 12; ++incident) {
        WriteRaw(file, "mossglade-prefs 1\r\nmossglade_best_room=" + std::to_string(incident) + "\r\n");
        FilePreferences p(file);
        p.SetInt("x", incident);
        ASSERT_TRUE(p.Save()) << p.LastMessage();
    }
    std::map<long long, std::string> kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("progress.prefs.corrupt-", 0) != 0) continue;
        const std::string number = name.substr(23);
        ASSERT_FALSE(number.empty() || number[0] == '-') << name;
        const long long n = std::stoll(number);
        EXPECT_LE(n, FilePreferences::MaxBackupNumber) << name;
        kept[n] = ReadRaw(e.path());
    }
    ASSERT_EQ(kept.size(), 10u);
    // The newest last: incidents 2..11, in order.
    int incident = 2;
    for (const auto& [n, text] : kept) {
        EXPECT_EQ(text, "mossglade-prefs 1\r\nmossglade_best_room=" + std::to_string(incident) + "\r\n") << n;
        ++incident;
    }
}

// Any header naming another format is another version's file: read for the
// keys this version knows, never written over.
TEST_F(ProgressFaults, EveryOtherVersionsHeaderIsLeftAsItIs) {
    for (const char* header : {"mossglade-prefs 2", "mossglade-prefs 2.0", "mossglade-prefs 2 zstd",
                               "mossglade-prefs 3000000000", "mossglade-prefs 0", "mossglade-prefs 1.5",
                               "mossglade-prefs\t7"}) {
        const std::string text = std::string(header) + "\nmossglade_best_room=8\nmossglade_coins_total=900\n";
        WriteRaw(file, text);
        FilePreferences p(file);
        EXPECT_EQ(p.GetInt(MetaSave::CoinsKey, 0), 900) << header;
        EXPECT_EQ(p.Trouble().kind, Kind::NewerFormat) << header;
        p.SetInt(MetaSave::CoinsKey, 950);
        EXPECT_FALSE(p.Save()) << header;
        EXPECT_EQ(ReadRaw(file), text) << header;
        EXPECT_FALSE(fs::exists(dir / "progress.prefs.corrupt-1")) << header << ": not a damaged file";
    }
    // Format 1 itself, however it is spaced, is this version's.
    for (const char* header : {"mossglade-prefs 1", "  mossglade-prefs   1  ", "mossglade-prefs\t1\r"}) {
        WriteRaw(file, std::string(header) + "\nmossglade_coins_total=900\n");
        FilePreferences p(file);
        EXPECT_EQ(p.Trouble().kind, Kind::None) << header;
        p.SetInt(MetaSave::CoinsKey, 950);
        EXPECT_TRUE(p.Save()) << header;
    }
}

// One fault in any system call of a save, at any point of a session, loses no
// coin: the failed save says why and the next one (or the retry when the game
// quits) keeps everything.
TEST_F(ProgressFaults, NoSingleFaultInASaveLosesACoin) {
    const struct {
        FileCall call;
        int err;
        const char* name;
    } faults[] = {{FileCall::Open, EIO, "open"},     {FileCall::Read, EIO, "read"},
                  {FileCall::Write, ENOSPC, "write"}, {FileCall::Fsync, EIO, "fsync"},
                  {FileCall::Rename, EIO, "rename"}, {FileCall::Lock, ENOLCK, "flock"},
                  {FileCall::Open, EINTR, "open (EINTR)"}};
    constexpr int Saves = 6;
    int sessions = 0;
    int sessionsLosingCoins = 0;
    for (const auto& f : faults) {
        for (int at = 0; at < 12; ++at) {
            // A mended file too, so backups are written in the sweep.
            WriteRaw(file, "mossglade-prefs 1\r\nmossglade_coins_total=1000\r\n");
            int calls = 0;
            bool injected = false;
            FilePreferences::Io io;
            io.fault = [&](FileCall call) {
                if (call != f.call || calls++ != at) return 0;
                injected = true;
                return f.err;
            };
            {
                FilePreferences p(file, {}, io);
                Preferences::SetCurrent(&p);
                for (int i = 0; i < Saves; ++i) MetaSave::AddCoins(10);
                p.RetryFailedSave(true);  // as the game does when it quits
                Preferences::SetCurrent(nullptr);
            }
            if (!injected) break;  // past the last call of this kind
            ++sessions;
            if (StoredCoins(file) != 1000 + Saves * 10) {
                ++sessionsLosingCoins;
                ADD_FAILURE() << f.name << " failing at call " << at << ": stored " << StoredCoins(file);
            }
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename() != "progress.prefs") fs::remove_all(e.path());
        }
    }
    RecordProperty("sessions", sessions);
    EXPECT_GT(sessions, 30) << "the sweep reached every call of a save";
    EXPECT_EQ(sessionsLosingCoins, 0);
}
