// Reading files the game did not write: regular files only, never blocking,
// never more than the caller's limit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/OutputPath.h"
#include "platform/storage/SafeFile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named from the process id and the running test's name, so test
// processes running side by side do not delete each other's files.
class SafeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("mg_safefile_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would bring stale files in.
        // Removing a path that does not exist is not an error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner's rights back to the file that one test strips of them. The error code
        // overloads keep this from throwing in tests that never made that file.
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement, and
        // the file is complete before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
};

TEST_F(SafeFileTest, ReadsRegularFilesWholeUpToTheLimit) {
    struct Case {
        std::string bytes;
        std::size_t limit;
        FileStatus expected;
    };
    // The limit is inclusive: five bytes pass with limit 5 and are too large with limit 4. The
    // case with an embedded zero passes its length, because a plain literal would end at the zero.
    const Case cases[] = {
        {"", 10, FileStatus::Ok},
        {"hello", 5, FileStatus::Ok},
        {"hello", 4, FileStatus::TooLarge},
        {std::string(100000, 'x'), 100000, FileStatus::Ok},
        {std::string("a\0b", 3), 3, FileStatus::Ok},
    };
    for (const Case& c : cases) {
        fs::path p = Write("f", c.bytes);
        FileRead r = ReadRegularFile(p, c.limit);
        EXPECT_EQ(r.status, c.expected) << c.bytes.size() << " bytes, limit " << c.limit;
        if (c.expected == FileStatus::Ok) {
            EXPECT_EQ(r.bytes, c.bytes);
            EXPECT_TRUE(r.message.empty());
        } else {
            // A refused file hands back no partial content, and the message names the path.
            EXPECT_TRUE(r.bytes.empty());
            EXPECT_NE(r.message.find(p.string()), std::string::npos) << r.message;
        }
    }
}

TEST_F(SafeFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // An ordinary blocking open of a FIFO with no writer would wait here, so a regression shows up
    // as a hang rather than a failed check.
    EXPECT_EQ(ReadRegularFile(dir / "fifo", 1000).status, FileStatus::NotRegular);
    EXPECT_EQ(ReadRegularFile(dir / "sub", 1000).status, FileStatus::NotRegular);
    // This device never reaches an end, so it must be refused by its type, not by running into the
    // limit.
    EXPECT_EQ(ReadRegularFile("/dev/zero", 1000).status, FileStatus::NotRegular);
    EXPECT_EQ(ReadRegularFile(dir / "dangling", 1000).status, FileStatus::Missing);
    EXPECT_EQ(ReadRegularFile(dir / "absent", 1000).status, FileStatus::Missing);
    EXPECT_EQ(ReadRegularFile(dir / "absent" / "below", 1000).status, FileStatus::Missing);
}

TEST_F(SafeFileTest, FollowsSymlinksToRegularFiles) {
    fs::path target = Write("target", "kept");
    fs::create_symlink(target, dir / "link");
    FileRead r = ReadRegularFile(dir / "link", 100);
    EXPECT_EQ(r.status, FileStatus::Ok);
    EXPECT_EQ(r.bytes, "kept");
}

TEST_F(SafeFileTest, SizeIsCheckedBeforeReading) {
    // A sparse file of 100 MB costs no disk; reading it whole would cost the memory.
    fs::path big = dir / "big";
    { std::ofstream(big, std::ios::binary) << 'x'; }
    fs::resize_file(big, 100u * 1000u * 1000u);
    // The file claims 100,000,000 bytes against a limit of 1,048,576. The capacity check below
    // shows that not even a buffer of the limit's size was set aside.
    FileRead r = ReadRegularFile(big, 1u << 20);
    EXPECT_EQ(r.status, FileStatus::TooLarge);
    EXPECT_LT(r.bytes.capacity(), 1u << 20);
}

TEST_F(SafeFileTest, AnUnreadableFileIsToldApartFromAMissingOne) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    fs::path p = Write("locked", "secret");
    fs::permissions(p, fs::perms::none);
    FileRead r = ReadRegularFile(p, 100);
    EXPECT_EQ(r.status, FileStatus::Unreadable);
    EXPECT_NE(r.message.find("locked"), std::string::npos);
}

// What the game and its tools are asked to write: a FIFO (which would hang the
// writer until someone reads it), a folder or a path with no folder is refused
// with a message before anything runs.
TEST_F(SafeFileTest, OutputPathsThatCouldOnlyHangOrFailAreRefused) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(dir / "sub");
    Write("existing.png", "old");
    fs::create_symlink(dir / "existing.png", dir / "link.png");
    fs::create_symlink(dir / "fifo", dir / "fifo-link");
    fs::create_symlink(dir / "nowhere" / "x.png", dir / "dangling.png");
    // Links are judged by what they lead to: one to a picture passes, one to a FIFO is refused
    // like the FIFO, and one to nothing is refused.
    const struct {
        fs::path path;
        const char* problem;  // "" when the path may be written
    } cases[] = {
        {dir / "new.png", ""},
        {dir / "existing.png", ""},
        {dir / "link.png", ""},
        {"/dev/null", ""},
        {"relative-in-the-working-folder.txt", ""},
        {dir / "fifo", "is a FIFO, not a regular file"},
        {dir / "fifo-link", "is a FIFO, not a regular file"},
        {dir / "sub", "is a folder, not a regular file"},
        {dir / "absent" / "shot.png", "no folder"},
        {dir / "existing.png" / "shot.png", "is not a folder"},
        {dir / "dangling.png", "a link to nothing"},
        {"", "an empty path"},
    };
    for (const auto& c : cases) {
        const std::string problem = OutputPathProblem(c.path);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.path;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.path << ": " << problem;
            // The empty path is left out because searching for an empty string succeeds in any
            // message and would prove nothing.
            if (!c.path.empty()) EXPECT_NE(problem.find(c.path.string()), std::string::npos) << "names the path";
        }
    }
}

}  // namespace
