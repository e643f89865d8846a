// The desktop game composed on a thread of its own while the window opens
// (DesktopComposer): the game made there is the game made on the main thread
// (the same first frames drawn, the same scene, the font and the store it
// installed), a composition that throws is reported and never hangs, and a
// composer that is never taken from still waits for its thread.

#include <gtest/gtest.h>

#if MG_DESKTOP_COMPOSER

#include <atomic>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/compose/DebugView.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/hosts/desktop/DesktopComposer.h"
#include "platform/image/Texture.h"
#include "platform/text/FontLibrary.h"

namespace {

namespace fs = std::filesystem;

// What a few frames of a game drew and what its scene holds at the end.
struct Seen {
    std::vector<std::string> frames;  // each frame's batches and vertex bytes
    std::string scene;
};

std::string Describe(const DrawList& list) {
    std::ostringstream out;
    out << "clear " << list.ClearColor().r << ' ' << list.ClearColor().g << ' ' << list.ClearColor().b << '\n';
    for (const DrawBatch& b : list.Batches())
        out << "batch " << b.texture->Width() << 'x' << b.texture->Height() << ' ' << static_cast<int>(b.texture->Format())
            << ' ' << b.firstQuad << '+' << b.quadCount << '\n';
    const std::vector<DrawVertex>& v = list.Vertices();
    std::string bytes(v.size() * sizeof(DrawVertex), '\0');
    if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
    return out.str() + bytes;
}

// Steps the game's first frames as the desktop does (the title, then PLAY's
// key pressed on the third frame) and builds each one for a 1280 x 720 window.
Seen Play(DesktopGame& game) {
    Seen seen;
    GameSession& session = *game.session;
    for (int f = 0; f < 6; ++f) {
        InputSnapshot input;
        input.screenWidth = 1280;
        input.screenHeight = 720;
        input.navigation.confirm = f == 2;  // one press: the title's PLAY
        session.StepExactly(1.0f / 60.0f, input);
        session.Render(1280, 720);
        seen.frames.push_back(Describe(session.Frame().List()));
    }
    std::ostringstream dump;
    DumpScene(session.GetScene(), dump, SceneDumpStyle::Text);
    seen.scene = dump.str();
    return seen;
}

class DesktopComposerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("mossglade-composer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        Preferences::SetCurrent(nullptr);
        FontLibrary::SetDefault(nullptr);
        fs::remove_all(root);
    }

    // A first start with the game's own clips, fonts from the system (or the
    // built-in face), the progress in a fresh folder of its own.
    DesktopGameFiles Files(const std::string& name) const {
        DesktopGameFiles files;
        files.dataFolder = root / name;
        fs::create_directories(files.dataFolder);
        files.soundsFolder = fs::path(MG_BINARY_DIR) / "assets" / "sounds";
        files.seed = 5;
        return files;
    }

    fs::path root;
};

}  // namespace

TEST_F(DesktopComposerTest, AGameComposedOnItsOwnThreadIsTheGameComposedOnTheMainThread) {
    ResetGameStatics();
    DesktopGame here = ComposeDesktopGame(Files("here"));
    ASSERT_NE(here.session, nullptr);
    EXPECT_EQ(&Preferences::Current(), here.preferences.get());
    const Seen seenHere = Play(here);
    here = DesktopGame{};
    Preferences::SetCurrent(nullptr);

    ResetGameStatics();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id composedOn;
    std::vector<int> steps;
    DesktopComposer composer([&] {
        composedOn = std::this_thread::get_id();
        return ComposeDesktopGame(Files("there"), [&steps](int step) { steps.push_back(step); });
    });
    std::string failure = "not taken";
    DesktopGame there = composer.Take(failure);
    EXPECT_EQ(failure, "");
    ASSERT_NE(there.session, nullptr);
    EXPECT_NE(composedOn, mainThread);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
    // What the thread installed for the whole process is this game's.
    EXPECT_EQ(&Preferences::Current(), there.preferences.get());
    EXPECT_EQ(&FontLibrary::Default(), there.fonts.get());
    EXPECT_EQ(there.session->Seed(), 5u);
    EXPECT_GT(there.clips.Loaded(), 0u);

    const Seen seenThere = Play(there);
    ASSERT_EQ(seenThere.frames.size(), seenHere.frames.size());
    for (std::size_t f = 0; f < seenHere.frames.size(); ++f) EXPECT_TRUE(seenThere.frames[f] == seenHere.frames[f]) << "frame " << f;
    EXPECT_EQ(seenThere.scene, seenHere.scene);
    EXPECT_NE(seenHere.frames.front(), seenHere.frames.back());  // the frames show the game moving on
}

TEST_F(DesktopComposerTest, ACompositionThatThrowsIsReportedAndTheWaitEnds) {
    struct Case {
        const char* what;
        DesktopComposer::Job job;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"an exception", [] () -> DesktopGame { throw std::runtime_error("the scene could not be made"); },
         "the scene could not be made"},
        {"an exception without a message", [] () -> DesktopGame { throw std::runtime_error(""); },
         "an error without a message"},
        {"something else thrown", [] () -> DesktopGame { throw 7; }, "an error that is not an exception"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopComposer composer(c.job);
        std::string failure;
        DesktopGame game = composer.Take(failure);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(game.session, nullptr);
        EXPECT_EQ(game.preferences, nullptr);
    }
}

TEST_F(DesktopComposerTest, AComposerNeverTakenFromWaitsForItsThreadWhenItGoes) {
    // As when the window cannot be opened: the host returns without taking the game.
    std::atomic<bool> finished{false};
    std::atomic<bool> started{false};
    {
        DesktopComposer composer([&] {
            started = true;
            DesktopGame game = ComposeDesktopGame(Files("untaken"));
            finished = game.session != nullptr;
            return game;
        });
        while (!started) std::this_thread::yield();
    }
    EXPECT_TRUE(finished);
}

#endif  // MG_DESKTOP_COMPOSER
