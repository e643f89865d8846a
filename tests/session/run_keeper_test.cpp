// The run in progress kept on the device through the session's keeper: written
// at room starts and as it is played, offered on the title, continued to the
// moment it was last kept, started again when another build wrote it, ended
// with the run, banked by a new run, and kept apart between two copies.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/ContinueOffer.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/RunKeeper.h"
#include "platform/storage/RunStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace fs = std::filesystem;

namespace {

// The world as the kill tests compare it: room, hit points, coins, and every
// enemy where it stands, bit for bit.
struct Moment {
    int room = 0;
    int coins = 0;
    std::vector<std::uint32_t> bits;
    bool operator==(const Moment&) const = default;
};

// Copies the float's four bytes instead of converting its value, so comparing two moments is
// exact: 1.0f becomes 0x3f800000, the smallest drift in a position gives another number, 0.0f and
// -0.0f differ, and a NaN equals itself.
std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Lists the hero's hit points, x and y, then x, y and hit points for each living enemy, so two
// living enemies give 3 + 6 = 9 entries. The order of EnemyBase::All counts in the comparison, and
// so does the number of the living. The session must have a hero, because the pointer is used
// unchecked.
Moment Now(const GameSession& session) {
    Moment m;
    m.room = session.Game().roomManager->CurrentRoom();
    m.coins = session.Game().gameManager->RunCoins();
    const PlayerController* hero = session.Game().hero.Get();
    m.bits = {Bits(hero->Health()->currentHp), Bits(hero->Object().Position().x), Bits(hero->Object().Position().y)};
    for (const Ref<EnemyBase>& e : EnemyBase::All) {
        if (!e.Get() || !e->IsAlive()) continue;
        m.bits.push_back(Bits(e->Object().Position().x));
        m.bits.push_back(Bits(e->Object().Position().y));
        m.bits.push_back(Bits(e->currentHp));
    }
    return m;
}

// A bot's run with the keeper watching every frame, up to `frames` frames or
// the run's end; the world as it was at the last write.
struct Played {
    Moment lastKept;
    // The keeper's running total as last seen, not a count for one call: a second PlayKept with
    // the same keeper carries on from the earlier figure.
    int writes = 0;
    bool ended = false;
};

Played PlayKept(sim::SimGame& game, RunKeeper& keeper, int frames) {
    sim::Bot bot;
    sim::SimRunner runner(game, bot);
    Played out;
    runner.StartRun();
    // The keeper sees the run's start before the loop takes a step. A write made here is picked up
    // by the loop's first comparison, since out.writes is still 0.
    keeper.AfterFrame(sim::SimGame::DefaultFrameTime);
    for (int i = 0; i < frames; ++i) {
        // The state is read before the step, so an end reached in the last allowed frame leaves
        // `ended` false; it takes one more pass to notice it.
        const GameState state = game.Game()->State();
        if (state == GameState::GameOver || state == GameState::Win) {
            out.ended = true;
            break;
        }
        // In a draft a card is tried first, and a pass that picks one takes no step of its own. If
        // no card could be picked, the game steps as usual so that the draft can move on.
        if (state != GameState::Draft || !runner.PickCard()) runner.StepOnce();
        keeper.AfterFrame(sim::SimGame::DefaultFrameTime);
        // The moment is taken straight after the write and before the next step, so it describes
        // the same frame the store now holds. Taken later, it would no longer match what a
        // continued run puts back.
        if (keeper.Writes() != out.writes) {
            out.writes = keeper.Writes();
            out.lastKept = Now(game.Session());
        }
    }
    return out;
}

// Continue pressed on the title, as the button does, and the frame after it.
void PressContinue(sim::SimGame& game, RunKeeper& keeper) {
    // The press, one game step and the keeper's look at that frame belong together. A test that
    // wants the world as it was put back must set keeper.onPutBack before calling this.
    game.Refs().continueOffer->ContinueChosen.Invoke();
    game.Step();
    keeper.AfterFrame(sim::SimGame::DefaultFrameTime);
}

TEST(RunKeeper, AKilledRunContinuesAtTheMomentItWasLastKept) {
    MemoryRunStore store;
    Played played;
    const int frames[] = {700, 2600, 5200};
    for (int cut : frames) {
        // The store outlives the games of each pass, as a device would. Without the reset, the run
        // kept by the continued game of the last pass would still be there when the next keeper
        // opens.
        store.kept.reset();
        {
            // The inner scope destroys this game and its keeper before the next game is made; only
            // the store and the copied `played` pass over. EnemyBase::All, which Now reads, is
            // shared by the whole process.
            sim::SimGame game(3);
            RunKeeper keeper(game.Session(), store, "test build");
            keeper.Open();
            played = PlayKept(game, keeper, cut);
            ASSERT_FALSE(played.ended) << "the bot's run ended before frame " << cut;
            ASSERT_GT(played.writes, 0);
            // The game is killed here: nothing more is written.
        }
        // Another seed than the first game's 3, so a matching world has to come out of the stored
        // record and not from two games that were seeded alike.
        sim::SimGame again(99);
        RunKeeper keeper(again.Session(), store, "test build");
        keeper.Open();
        ASSERT_TRUE(keeper.Offered());
        ContinueOffer* offer = again.Refs().continueOffer.Get();
        EXPECT_TRUE(offer->Offered());
        EXPECT_EQ(offer->Room(), played.lastKept.room);
        EXPECT_TRUE(offer->ContinueButton()->Object().ActiveInHierarchy());
        again.Host().Run(20);  // the title is up a moment first
        std::optional<Moment> putBack;
        // The world is captured inside the callback because PressContinue does more work before it
        // returns. An optional left empty means that the callback did not come.
        keeper.onPutBack = [&] { putBack = Now(again.Session()); };
        PressContinue(again, keeper);
        EXPECT_EQ(keeper.LastContinue(), RunKeeper::Outcome::Replayed) << "cut at frame " << cut;
        ASSERT_TRUE(putBack);
        EXPECT_EQ(*putBack, played.lastKept) << "cut at frame " << cut;
        EXPECT_TRUE(again.Game()->Paused()) << "the run waits on the pause panel";
        EXPECT_TRUE(again.Refs().pauseMenu->IsShown());
        EXPECT_FALSE(offer->ContinueButton()->Object().ActiveInHierarchy());
        EXPECT_TRUE(keeper.Keeping());
    }
}

// A chain of three games over one store: the second continues the first's run and plays on, and
// the third must arrive where the second stopped. This fails if a continued run is not recorded
// well enough to be replayed itself.
TEST(RunKeeper, AContinuedRunIsKeptOnAndContinuesAgain) {
    MemoryRunStore store;
    Played first;
    {
        sim::SimGame game(4);
        RunKeeper keeper(game.Session(), store, "b");
        keeper.Open();
        first = PlayKept(game, keeper, 1500);
    }
    Moment second;
    {
        sim::SimGame game(5);
        RunKeeper keeper(game.Session(), store, "b");
        keeper.Open();
        PressContinue(game, keeper);
        ASSERT_EQ(keeper.LastContinue(), RunKeeper::Outcome::Replayed);
        // Played on from the pause panel for a while, then killed again.
        game.Session().Resume(PauseReason::Asked);
        sim::Bot bot;
        sim::SimRunner runner(game, bot);
        // The loop also stops at a card draft, since that is not the Playing state, so no card has
        // to be picked here. Fewer than 600 steps are fine, because the moment is taken wherever
        // play stopped.
        for (int i = 0; i < 600 && game.Game()->State() == GameState::Playing; ++i) {
            runner.StepOnce();
            keeper.AfterFrame(sim::SimGame::DefaultFrameTime);
        }
        // Forces a write at this exact frame. No step lies between it and the Now below, so
        // `second` is what the third game has to put back, bit for bit.
        keeper.WriteNow();  // the window lost focus
        second = Now(game.Session());
    }
    sim::SimGame game(6);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    std::optional<Moment> putBack;
    keeper.onPutBack = [&] { putBack = Now(game.Session()); };
    PressContinue(game, keeper);
    EXPECT_EQ(keeper.LastContinue(), RunKeeper::Outcome::Replayed);
    ASSERT_TRUE(putBack);
    EXPECT_EQ(*putBack, second);
}

// The two keepers differ in their build text, "old build" and "new build". The room number is
// still honoured, but the fight inside the room is not replayed, hence the empty enemy list.
TEST(RunKeeper, AnotherBuildsRunStartsItsRoomAgainAndSaysSo) {
    MemoryRunStore store;
    Played played;
    {
        sim::SimGame game(3);
        RunKeeper keeper(game.Session(), store, "old build");
        keeper.Open();
        played = PlayKept(game, keeper, 2600);
    }
    sim::SimGame game(8);
    RunKeeper keeper(game.Session(), store, "new build");
    keeper.Open();
    PressContinue(game, keeper);
    EXPECT_EQ(keeper.LastContinue(), RunKeeper::Outcome::RoomStart);
    EXPECT_EQ(game.Rooms()->CurrentRoom(), played.lastKept.room);
    EXPECT_TRUE(EnemyBase::All.empty()) << "the room's wave is still to come";
    EXPECT_TRUE(game.Game()->Paused());
    // The same Text is read before and after Resume, which shows that the note replaces the hint's
    // words just for this pause.
    const Text* hint = game.Refs().pauseMenu->Hint();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->Object().ActiveInHierarchy());
    EXPECT_EQ(hint->text, RunKeeper::UpdatedNote);
    // Played on, the pause hint has its own words again.
    game.Session().Resume(PauseReason::Asked);
    EXPECT_NE(hint->text, RunKeeper::UpdatedNote);
}

TEST(RunKeeper, AReplayThatArrivesElsewhereStartsTheRoomAgain) {
    MemoryRunStore store;
    {
        sim::SimGame game(3);
        RunKeeper keeper(game.Session(), store, "b");
        keeper.Open();
        PlayKept(game, keeper, 2600);
    }
    // The checks say the hero had other hit points than the record gives.
    std::optional<KeptRun> run = KeptRun::Decode(*store.kept);
    ASSERT_TRUE(run);
    // Only the expected hit points change; the build text, room and snapshot stay as written. The
    // record still decodes and is tried as a replay, and the mismatch with the world it reaches
    // turns the outcome into RoomStart.
    run->checks.heroHp += 1.0f;
    store.kept = run->Encode();
    sim::SimGame game(8);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    PressContinue(game, keeper);
    EXPECT_EQ(keeper.LastContinue(), RunKeeper::Outcome::RoomStart);
    EXPECT_EQ(game.Rooms()->CurrentRoom(), run->room);
}

// Loss, quit and win are tried in turn against one store. Each part first asserts that its run was
// kept or had ended as expected, so an empty store afterwards means that it was cleared.
TEST(RunKeeper, DeathQuitAndWinEndTheKeptRun) {
    MemoryRunStore store;
    sim::SimGame game(3);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    PlayKept(game, keeper, 300);
    ASSERT_TRUE(store.kept);
    game.Session().DebugEndRun();  // the hero falls
    game.Step();
    keeper.AfterFrame(0.016);
    EXPECT_FALSE(store.kept) << "a lost run is not kept";
    EXPECT_FALSE(keeper.Keeping());

    // The same keeper, which has just stopped keeping, must take up a new run without being opened
    // again.
    game.Game()->StartRun();
    game.Step();
    keeper.AfterFrame(0.016);
    ASSERT_TRUE(store.kept);
    game.Game()->QuitRun();
    game.Step();
    keeper.AfterFrame(0.016);
    EXPECT_FALSE(store.kept) << "a quit run is not kept";

    sim::SimGame winner(1);  // seed 1's bot wins
    RunKeeper winnerKeeper(winner.Session(), store, "b");
    winnerKeeper.Open();
    // The 200000 frames are a ceiling against an endless run. `ended` tells a finished run from
    // one that merely used up its frames, and the state check then tells a win from a loss.
    const Played won = PlayKept(winner, winnerKeeper, 200000);
    ASSERT_TRUE(won.ended);
    ASSERT_EQ(winner.Game()->State(), GameState::Win);
    winnerKeeper.AfterFrame(0.016);
    EXPECT_FALSE(store.kept) << "a won run is not kept";
    std::printf("a whole winning run: %d writes, %llu bytes written, the largest kept run %zu bytes\n",
                winnerKeeper.Writes(), static_cast<unsigned long long>(winnerKeeper.BytesWritten()),
                winnerKeeper.LastBytes());
}

TEST(RunKeeper, PlayWithAKeptRunAsksAndANewRunBanksItsCoins) {
    MemoryRunStore store;
    int keptCoins = 0;
    {
        sim::SimGame game(3);
        RunKeeper keeper(game.Session(), store, "b");
        keeper.Open();
        PlayKept(game, keeper, 2600);
        // Writes now and reads the coins with no step between, so keptCoins equals what the stored
        // run holds.
        keeper.WriteNow();
        keptCoins = game.Game()->RunCoins();
    }
    // With no coins, the later sum would hold even if nothing had been banked.
    ASSERT_GT(keptCoins, 0);
    sim::SimGame game(9);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    // The total is taken as a baseline before any button is pressed, so coins already banked do
    // not matter: the test asks for a rise of exactly keptCoins.
    const int banked = MetaSave::TotalCoins();
    ContinueOffer* offer = game.Refs().continueOffer.Get();
    game.Refs().mainMenu->PlayButton()->onClick.Invoke();
    EXPECT_EQ(game.Game()->State(), GameState::Menu) << "PLAY asks first";
    ASSERT_TRUE(offer->Question()->ActiveInHierarchy());
    bool sawQuestion = false;
    // The question's text sits two levels down, in a child of a child. One label with the exact
    // wording, including the offered room's number, is enough.
    for (SceneObject* child : offer->Question()->Children())
        for (SceneObject* grand : child->Children())
            if (const Text* t = grand->GetBehaviour<Text>())
                sawQuestion |= t->text == "Start a new run? The run in Room " + std::to_string(offer->Room()) +
                                              " ends and its coins are kept.";
    EXPECT_TRUE(sawQuestion);
    // "New run".
    Button* fresh = nullptr;
    // The button is found through its visible label, and its Button is on the label's parent.
    // Hidden labels with the same words are passed over.
    game.GetScene().ForEachBehaviour<Text>([&](const Text& t) {
        if (t.text == "New run" && t.Object().ActiveInHierarchy())
            fresh = t.Object().Parent()->GetBehaviour<Button>();
    });
    ASSERT_TRUE(fresh);
    fresh->onClick.Invoke();
    EXPECT_EQ(MetaSave::TotalCoins(), banked + keptCoins);
    EXPECT_EQ(game.Game()->State(), GameState::Playing);
    EXPECT_EQ(game.Rooms()->CurrentRoom(), 1);
    game.Step();
    keeper.AfterFrame(0.016);
    std::optional<KeptRun> now = KeptRun::Decode(*store.kept);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->room, 1) << "the new run is the one kept";
}

TEST(RunKeeper, WithNoKeptRunTheTitleIsAsDesigned) {
    MemoryRunStore store;
    sim::SimGame game(2);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    ContinueOffer* offer = game.Refs().continueOffer.Get();
    EXPECT_FALSE(offer->Offered());
    EXPECT_FALSE(offer->ContinueButton()->Object().ActiveInHierarchy());
    EXPECT_EQ(game.Refs().mainMenu->note, "");
    game.Refs().mainMenu->PlayButton()->onClick.Invoke();
    EXPECT_EQ(game.Game()->State(), GameState::Playing) << "PLAY starts a run at once";
}

TEST(RunKeeper, AFailedWriteIsToldAndTheNextGoodOneClearsIt) {
    MemoryRunStore store;
    store.failing = true;
    sim::SimGame game(3);
    RunKeeper keeper(game.Session(), store, "b");
    keeper.Open();
    PlayKept(game, keeper, 300);
    EXPECT_FALSE(keeper.Trouble().empty());
    store.failing = false;
    // Starts another run with the same keeper, now that the store accepts writes again.
    PlayKept(game, keeper, 200);
    // Makes sure of a write attempt after the fault is gone, whatever the 200 frames before it
    // wrote; the empty Trouble() rests on it.
    keeper.WriteNow();
    EXPECT_TRUE(keeper.Trouble().empty());
}

// A folder of its own for one test, removed with everything in it when the test leaves, even
// through a failed ASSERT. The process id keeps parallel test processes apart, and the counter
// keeps folders within one process apart.
class TempFolder {
public:
    TempFolder() {
        path = fs::temp_directory_path() / ("mossglade-runs-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter++));
        // An earlier process with the same id may have left a folder of this name behind; its
        // files would look like kept runs.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;

private:
    static inline int counter = 0;
};

// Replaces the file's whole content. The stream closes on return, so a store opened next reads all
// the bytes.
void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The smallest run these tests need: it has to encode and decode, but it is not played, so a
// one-byte snapshot will do. The room number tells one run from another.
std::vector<std::uint8_t> ValidRunBytes(int room) {
    KeptRun run;
    run.build = "b";
    run.room = room;
    run.snapshot = {1};
    run.checks = {50.0f, 3, 0};
    return run.Encode();
}

TEST(FileRunStore, KeepsReadsAndClearsARun) {
    TempFolder dir;
    {
        FileRunStore store(dir.path.string());
        EXPECT_FALSE(store.Open().run);
        ASSERT_TRUE(store.Write(ValidRunBytes(6)));
        EXPECT_TRUE(store.Trouble().empty());
    }
    {
        FileRunStore store(dir.path.string());
        RunStore::Opened opened = store.Open();
        ASSERT_TRUE(opened.run);
        EXPECT_EQ(opened.run->room, 6);
        EXPECT_TRUE(opened.notice.empty());
        store.Clear();
    }
    FileRunStore store(dir.path.string());
    EXPECT_FALSE(store.Open().run);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "no temporary file left";
}

TEST(FileRunStore, ABadRunIsPutAsideNumberedAndTheTitleSaysWhy) {
    TempFolder dir;
    const fs::path file = dir.path / "run-1.bin";
    std::vector<std::uint8_t> newer = ValidRunBytes(2);
    // The byte straight after the magic holds the format's version; 9 makes an otherwise whole run
    // look like one from a later format.
    newer[KeptRun::Magic.size()] = 9;
    std::vector<std::uint8_t> torn = ValidRunBytes(2);
    torn.resize(torn.size() / 2);
    const std::string foreign = "not a run at all";
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string says;
    };
    const Case cases[] = {
        {torn, "damaged"},
        {newer, "newer version"},
        {std::vector<std::uint8_t>(foreign.begin(), foreign.end()), "not a Mossglade run"},
        {std::vector<std::uint8_t>(KeptRun::MaxBytes + 10, 0), "too large"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The folder is shared by all four cases, so files put aside pile up and the n-th bad run
        // must become run-1.bin.bad-n. Reusing a number would overwrite an earlier one.
        ++n;
        WriteFile(file, c.bytes);
        FileRunStore store(dir.path.string());
        RunStore::Opened opened = store.Open();
        EXPECT_FALSE(opened.run);
        EXPECT_NE(opened.notice.find(c.says), std::string::npos) << opened.notice;
        EXPECT_EQ(opened.notice.find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(fs::exists(file));
        const fs::path aside = dir.path / ("run-1.bin.bad-" + std::to_string(n));
        ASSERT_TRUE(fs::exists(aside)) << "kept aside as " << aside;
        EXPECT_EQ(fs::file_size(aside), c.bytes.size()) << "nothing of it lost";
    }
    // The next start has nothing to say.
    FileRunStore store(dir.path.string());
    EXPECT_TRUE(store.Open().notice.empty());
}

TEST(FileRunStore, TwoCopiesNeverContinueOneRun) {
    TempFolder dir;
    WriteFile(dir.path / "run-1.bin", ValidRunBytes(5));
    {
        FileRunStore first(dir.path.string());
        ASSERT_TRUE(first.Open().run) << "the first copy takes the kept run";
        // Both stores are alive on one folder here, which is what stands for two running copies.
        // Closing the first before this line would let the second take the same run.
        FileRunStore second(dir.path.string());
        EXPECT_FALSE(second.Open().run) << "the other offers PLAY only";
        ASSERT_TRUE(second.Write(ValidRunBytes(2)));
        EXPECT_NE(first.Path(), second.Path()) << "its own run is kept apart";
        first.Clear();  // the first copy's run ended
    }
    FileRunStore third(dir.path.string());
    RunStore::Opened opened = third.Open();
    ASSERT_TRUE(opened.run) << "the second copy's run is offered once both have gone";
    EXPECT_EQ(opened.run->room, 2);
}

TEST(FileRunStore, AWriteThatCannotReplaceTheFileIsTold) {
    TempFolder dir;
    FileRunStore store(dir.path.string());
    store.Open();
    // A folder (not empty) where the run's file goes: the rename fails.
    fs::create_directories(dir.path / "run-1.bin" / "inside");
    EXPECT_FALSE(store.Write(ValidRunBytes(3)));
    EXPECT_FALSE(store.Trouble().empty());
    fs::remove_all(dir.path / "run-1.bin");
    EXPECT_TRUE(store.Write(ValidRunBytes(3)));
    EXPECT_TRUE(store.Trouble().empty());
}

TEST(FileRunStore, AFailedWriteSaysWhyAndKeepsTheOldRun) {
    TempFolder dir;
    FileRunStore store(dir.path.string());
    store.Open();
    ASSERT_TRUE(store.Write(ValidRunBytes(3)));
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // The result is held back and not asserted at once, so that the permissions are restored
    // whatever happens; otherwise TempFolder could not delete the folder.
    const bool refused = !store.Write(ValidRunBytes(4));
    fs::permissions(dir.path, fs::perms::owner_all);
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    EXPECT_TRUE(refused);
    EXPECT_FALSE(store.Trouble().empty());
    FileRunStore again(dir.path.string());
    RunStore::Opened opened = again.Open();
    ASSERT_TRUE(opened.run);
    EXPECT_EQ(opened.run->room, 3) << "the old run is still kept whole";
}

}  // namespace
