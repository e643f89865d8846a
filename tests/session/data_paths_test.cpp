// Where the desktop game looks for its data: the folder given on the command
// line or in the environment, the build tree's assets beside the program, the
// installed share folder beside bin/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/hosts/desktop/DataPaths.h"

namespace fs = std::filesystem;

namespace {

class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("mossglade_data_paths_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
    }
    void TearDown() override { fs::remove_all(root); }
    // bin/../share/mossglade with the default install folders.
    fs::path installed() const { return (root / "bin" / DataPaths::InstalledRelative()).lexically_normal(); }
    void MakeSounds(const fs::path& folder) {
        fs::create_directories(folder / "sounds");
        std::ofstream(folder / "sounds" / "shoot.wav") << "RIFF";
    }
    fs::path root;
};

}  // namespace

TEST_F(DataPathsTest, InstalledLayoutIsFoundBesideBin) {
    MakeSounds(installed());
    // SDL's base path ends in a separator; both spellings must work.
    for (const fs::path& program : {root / "bin", fs::path((root / "bin").string() + "/")}) {
        DataPaths::Found f = DataPaths::Find(program, "", nullptr);
        EXPECT_TRUE(f.found) << program;
        EXPECT_EQ(f.folder, installed()) << program;
        ASSERT_EQ(f.tried.size(), 2u);
        EXPECT_EQ(f.tried[0], program / "assets");
    }
}

TEST_F(DataPathsTest, BuildTreeAssetsWinOverAnInstalledCopy) {
    MakeSounds(root / "bin" / "assets");
    MakeSounds(installed());
    DataPaths::Found f = DataPaths::Find(root / "bin", "", "");
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.folder, root / "bin" / "assets");
    EXPECT_EQ(f.tried.size(), 1u);
}

TEST_F(DataPathsTest, FlagBeatsEnvironmentAndBothBeatTheLayout) {
    MakeSounds(root / "bin" / "assets");
    struct Case {
        std::string flag;
        const char* env;
        std::string expected;
    };
    // A given folder is taken as given, clips or not: the loader names what is missing.
    const Case cases[] = {
        {"/from/flag", "/from/env", "/from/flag"},
        {"", "/from/env", "/from/env"},
        {"/from/flag", nullptr, "/from/flag"},
    };
    for (const Case& c : cases) {
        DataPaths::Found f = DataPaths::Find(root / "bin", c.flag, c.env);
        EXPECT_TRUE(f.found) << c.expected;
        EXPECT_EQ(f.folder, fs::path(c.expected));
        EXPECT_EQ(f.tried, std::vector<fs::path>{fs::path(c.expected)});
    }
}

TEST_F(DataPathsTest, NothingFoundPointsAtTheInstalledPlaceAndSaysWhereItLooked) {
    // A folder named like the data folder but without clips does not count.
    fs::create_directories(root / "bin" / "assets");
    DataPaths::Found f = DataPaths::Find(root / "bin", "", nullptr);
    EXPECT_FALSE(f.found);
    EXPECT_EQ(f.folder, installed());
    ASSERT_EQ(f.tried.size(), 2u);
    EXPECT_EQ(f.tried[0], root / "bin" / "assets");
    EXPECT_EQ(f.tried[1], installed());
    // A file where the sounds folder should be is not a sounds folder.
    std::ofstream(root / "bin" / "assets" / "sounds") << "not a folder";
    EXPECT_FALSE(DataPaths::Find(root / "bin", "", nullptr).found);
}
