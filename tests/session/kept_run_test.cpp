// A run kept at a room start and put back: the snapshot of the game, the kept
// run's file and its hostile-safe readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/RoomManager.h"
#include "Scripts/RunSnapshot.h"
#include "platform/core/Random.h"
#include "platform/storage/ByteCoding.h"
#include "platform/storage/KeptRunFile.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace {

// What the world looks like, to the bit: two games that differ anywhere a
// player could see or the next frame could feel differ here.
struct WorldPrint {
    int room = 0;
    int coins = 0;
    // The game state goes in as its number, so a game over, a draft and a running room can never
    // compare equal.
    int state = 0;
    std::vector<std::uint32_t> bits;  // hero, hit points, every enemy and every live shot
    // The generator's state betrays a single extra or missing draw, even when nothing visible has
    // changed yet.
    std::uint64_t random = 0;
    double time = 0.0;

    // Equal means equal in every member. Positions and hit points sit in the list as raw bits, so
    // no tolerance creeps in, and a list of another length differs too.
    bool operator==(const WorldPrint&) const = default;
};

// Copies the float's bytes into an integer, since comparing floats would hide differences: 0.0f ==
// -0.0f holds, yet their bits are 0 and 0x80000000. A not-a-number also equals itself this way if
// its bits match.
std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Flattens the world into one list, so order counts: the same enemies standing in another order in
// EnemyBase::All give another print. Enemies, shots and the random state come from statics and not
// through the game passed in, so take the print while that game is the one alive.
WorldPrint Print(sim::SimGame& game) {
    WorldPrint p;
    p.room = game.Rooms()->CurrentRoom();
    p.coins = game.Game()->RunCoins();
    p.state = static_cast<int>(game.Game()->State());
    const PlayerController* hero = game.Hero();
    p.bits.push_back(Bits(hero->Object().Position().x));
    p.bits.push_back(Bits(hero->Object().Position().y));
    p.bits.push_back(Bits(hero->Health()->currentHp));
    for (const Ref<EnemyBase>& e : EnemyBase::All) {
        // A reference whose enemy is gone adds nothing. The test comes first because the lines
        // below dereference it.
        if (!e.Get()) continue;
        p.bits.push_back(Bits(e->Object().Position().x));
        p.bits.push_back(Bits(e->Object().Position().y));
        p.bits.push_back(Bits(e->currentHp));
    }
    for (const Ref<Projectile>& shot : Projectile::Pool()) {
        // Shots resting in the pool are left out: where an inactive one lies is no part of the
        // world being compared.
        if (!shot.Get() || !shot->Object().ActiveSelf()) continue;
        p.bits.push_back(Bits(shot->Object().Position().x));
        p.bits.push_back(Bits(shot->Object().Position().y));
    }
    p.random = Random::SaveState().state;
    p.time = game.Time();
    return p;
}

// One run to keep and put back. The seed belongs to the original game; the copy gets seed + 1000,
// so seed 1 is restored into a game begun with 1001.
struct KeptCase {
    std::uint64_t seed;
    int room;  // kept at the start of this room
    // The bot's favourite cards first, so the companions come into play.
    std::vector<std::string> taste;
};

// Empty on purpose: it only hands the KeptCase values to the parameterised test.
class KeptRunRestore : public ::testing::TestWithParam<KeptCase> {};

// Plays a bot run up to the start of `room`; the snapshot taken there.
std::optional<RunSnapshot> PlayToRoom(sim::SimGame& game, sim::SimRunner& runner, int room) {
    runner.StartRun();
    // The frame limit turns a bot that is stuck into a failure instead of a test that hangs. Each
    // way out without a snapshot records a failure of its own, so the caller need only check for
    // an empty result.
    for (int frame = 0; frame < 200000; ++frame) {
        GameManager* gm = game.Game();
        if (gm->State() == GameState::GameOver || gm->State() == GameState::Win) {
            ADD_FAILURE() << "the run ended in room " << game.Rooms()->CurrentRoom();
            return std::nullopt;
        }
        // The cards take a press once they have risen; until then time goes on.
        if (gm->State() != GameState::Draft || !runner.PickCard()) runner.StepOnce();
        // Looked at after every step, so the capture falls in the first frame that shows the
        // wanted room. Later would be too late, because no snapshot is given once the wave is
        // coming in.
        if (game.Rooms()->CurrentRoom() == room) {
            std::optional<RunSnapshot> snap = RunSnapshot::Capture(game.GetScene());
            if (!snap) ADD_FAILURE() << "no snapshot at the start of room " << room << " (frame " << frame << ")";
            return snap;
        }
    }
    ADD_FAILURE() << "the run stopped in room " << game.Rooms()->CurrentRoom();
    return std::nullopt;
}

// Plays a run to a room start, encodes the snapshot, then plays on for a fixed number of frames
// while noting the keys. A second game restores the snapshot, gets the same keys and must end in
// the same world to the bit. Anything the snapshot forgets that sways the play shows up as drift.
TEST_P(KeptRunRestore, PutBackItPlaysOnFrameForFrame) {
    const KeptCase c = GetParam();
    constexpr int Frames = 3000;
    std::vector<std::uint8_t> kept;
    std::vector<Vec2> keys;
    WorldPrint original;
    InputSnapshot base;
    {
        // This game lives only inside the block and is gone before the copy is made. The statics
        // that Print reads would otherwise be shared by two worlds, so what the copy needs is
        // carried out in the variables above.
        sim::SimGame game(c.seed);
        sim::Bot bot;
        const std::vector<std::string> taste = c.taste;
        // Taste decides before position: with the taste helper, petals and the cards power,
        // petals, helper, the answer is 2, not 1. When no card is to its taste it takes the first
        // one, index 0.
        bot.PickCard = [taste](const std::vector<std::string>& ids) {
            for (const std::string& want : taste)
                for (std::size_t i = 0; i < ids.size(); ++i)
                    if (ids[i] == want) return static_cast<int>(i);
            return 0;
        };
        sim::SimRunner runner(game, bot);
        std::optional<RunSnapshot> snap = PlayToRoom(game, runner, c.room);
        ASSERT_TRUE(snap) << "the bot did not reach room " << c.room;
        kept = snap->Encode();
        base = game.Host().BaseInput();
        // The room played on by the bot's keys, each frame's kept for the copy.
        for (int i = 0; i < Frames; ++i) {
            // The bot is asked before the step, so each key answers the world as it stood before
            // that frame. The copy replays these keys and asks no bot, so a wrong restore cannot
            // be steered back on course.
            const Vec2 k = bot.Decide();
            keys.push_back(k);
            InputSnapshot input = base;
            input.axisHorizontal = k.x;
            input.axisVertical = k.y;
            game.Session().StepExactly(sim::SimGame::DefaultFrameTime, input);
        }
        // Taken before the block closes and the original goes away.
        original = Print(game);
    }
    // Another seed: everything the run needs comes from the snapshot.
    sim::SimGame copy(c.seed + 1000);
    copy.Host().Run(30);  // the title screen has been up a while
    std::string why;
    // The snapshot passes through its bytes and is not handed over as an object, so a field lost
    // in encoding fails here as well.
    std::optional<RunSnapshot> back = RunSnapshot::Decode(kept, &why);
    ASSERT_TRUE(back) << why;
    bool exact = false;
    // The flag starts as false, so the expectation below holds only if Restore itself reports an
    // exact restore.
    ASSERT_TRUE(back->Restore(copy.GetScene(), &exact, &why)) << why;
    EXPECT_TRUE(exact);
    EXPECT_EQ(copy.Rooms()->CurrentRoom(), c.room);
    EXPECT_EQ(copy.Hero()->Stats()->powerUps, back->powerUps);
    // The same base input, frame time and order as in the original; only the two axes change from
    // frame to frame.
    for (const Vec2& k : keys) {
        InputSnapshot input = base;
        input.axisHorizontal = k.x;
        input.axisVertical = k.y;
        copy.Session().StepExactly(sim::SimGame::DefaultFrameTime, input);
    }
    const WorldPrint again = Print(copy);
    // Compared member by member, not as a whole, so that a failure names the part that drifted.
    EXPECT_EQ(again.room, original.room);
    EXPECT_EQ(again.coins, original.coins);
    EXPECT_EQ(again.state, original.state);
    EXPECT_EQ(again.time, original.time);
    EXPECT_EQ(again.random, original.random);
    EXPECT_EQ(again.bits, original.bits) << "the world drifted from the original";
}

INSTANTIATE_TEST_SUITE_P(Rooms, KeptRunRestore,
                         ::testing::Values(KeptCase{1, 2, {"multishot", "power"}},
                                           KeptCase{2, 4, {"helper", "petals", "multishot"}},
                                           KeptCase{3, 5, {"petals", "helper", "hearty", "ricochet"}},
                                           KeptCase{7, 7, {"helper", "pierce", "fire", "ice", "petals"}},
                                           KeptCase{11, 9, {"ricochet", "multishot", "helper", "petals", "big"}},
                                           KeptCase{12, 10, {"helper", "petals", "rapid", "speed", "hearty"}}));

TEST(KeptRunSnapshot, IsTakenOnlyAtARoomStart) {
    sim::SimGame game(5);
    EXPECT_FALSE(RunSnapshot::Capture(game.GetScene())) << "on the title screen";
    game.StartRun();
    game.Step();
    EXPECT_TRUE(RunSnapshot::Capture(game.GetScene()));
    // Time runs until the first enemy is there, which is the moment that ends the room start.
    game.Host().RunUntil([&] { return !EnemyBase::All.empty(); }, 600);
    EXPECT_FALSE(RunSnapshot::Capture(game.GetScene())) << "with the wave coming in";
}

TEST(KeptRunSnapshot, EncodesEveryFieldAndRefusesEveryCut) {
    sim::SimGame game(9);
    game.StartRun();
    game.Step();
    std::optional<RunSnapshot> snap = RunSnapshot::Capture(game.GetScene());
    ASSERT_TRUE(snap);
    const std::vector<std::uint8_t> bytes = snap->Encode();
    std::optional<RunSnapshot> back = RunSnapshot::Decode(bytes);
    ASSERT_TRUE(back);
    // Encoding the decoded snapshot again compares all that is stored in one go, with no list of
    // fields to keep up to date.
    EXPECT_EQ(back->Encode(), bytes);
    // Every cut short copy is refused, never read past its end.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // Starts with no bytes at all and ends one short of the whole. The copy holds just the
        // bytes of the cut, so nothing valid lies behind them for a reader to find.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(RunSnapshot::Decode(cut)) << "cut to " << n << " bytes";
    }
    // Too long is refused like too short: the decoder must use up exactly what it is given.
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(RunSnapshot::Decode(longer));
}

TEST(KeptRunSnapshot, RefusesValuesNoGameHolds) {
    sim::SimGame game(9);
    game.StartRun();
    game.Step();
    const RunSnapshot good = *RunSnapshot::Capture(game.GetScene());
    struct Bad {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(RunSnapshot&);
    };
    const Bad cases[] = {
        {"room 0", [](RunSnapshot& s) { s.room = 0; }},
        {"room past any run", [](RunSnapshot& s) { s.room = 5000; }},
        {"negative coins", [](RunSnapshot& s) { s.runCoins = -1; }},
        {"a hero without hit points", [](RunSnapshot& s) { s.currentHp = 0.0f; }},
        {"a not-a-number position", [](RunSnapshot& s) { s.heroPos.x = std::nanf(""); }},
        {"an infinite clock", [](RunSnapshot& s) { s.clockTime = 1.0 / 0.0; }},
        {"a negative wave wait", [](RunSnapshot& s) { s.waveWaitLeft = -1.0; }},
        {"an infinite stat", [](RunSnapshot& s) { s.stats.push_back(1.0f / 0.0f); }},
    };
    for (const Bad& b : cases) {
        // Each case starts from the good snapshot again, so the one spoiled value is the sole
        // reason for the refusal. Encode writes the bad value as it is; turning it away is
        // Decode's part.
        RunSnapshot s = good;
        b.spoil(s);
        std::string why;
        EXPECT_FALSE(RunSnapshot::Decode(s.Encode(), &why)) << b.what;
        EXPECT_FALSE(why.empty()) << b.what;
    }
    // A kind of object no build makes.
    RunSnapshot one = good;
    // A single entry makes its kind byte the last of the list. Behind it come 12 + 2 = 14 bytes,
    // which puts it at size - 15. A field added after the list moves that place, and the number
    // below must follow.
    one.lasting = {RunSnapshot::Lasting::Shot};
    std::vector<std::uint8_t> withShot = one.Encode();
    // The kind byte comes just before the camera (12 bytes) and the two settings.
    withShot[withShot.size() - 15] = 9;
    EXPECT_FALSE(RunSnapshot::Decode(withShot));
}

// A snapshot that does not quite fit is put back as far as it goes: the unknown power-up is
// dropped, hit points stop at the hero's maximum, and the room still starts. Restore succeeds but
// says it was not exact; the flag starts as true so that it has to be cleared.
TEST(KeptRunSnapshot, AnotherBuildsPowerUpsStillStartTheRoom) {
    sim::SimGame game(4);
    game.StartRun();
    game.Step();
    RunSnapshot snap = *RunSnapshot::Capture(game.GetScene());
    snap.room = 3;
    snap.powerUps = {"power", "no-such-power-up"};
    snap.currentHp = 500.0f;  // more than this build's hero can hold
    bool exact = true;
    ASSERT_TRUE(snap.Restore(game.GetScene(), &exact));
    EXPECT_FALSE(exact);
    EXPECT_EQ(game.Rooms()->CurrentRoom(), 3);
    EXPECT_EQ(game.Game()->State(), GameState::Playing);
    EXPECT_EQ(game.Hero()->Stats()->powerUps, std::vector<std::string>{"power"});
    EXPECT_EQ(game.Hero()->Health()->currentHp, game.Hero()->Health()->maxHp);
    game.Host().RunUntil([&] { return !EnemyBase::All.empty(); }, 600);
    EXPECT_FALSE(EnemyBase::All.empty()) << "the room's wave comes in";
}

// The snapshot and recording here are filler bytes. The file carries them without looking inside,
// so they need not be a real snapshot for these tests.
KeptRun SampleRun() {
    KeptRun run;
    run.build = "1.0 test";
    run.room = 4;
    run.snapshot = {1, 2, 3};
    run.recording = {9, 8, 7, 6};
    run.checks = {55.5f, 12, 3};
    return run;
}

TEST(KeptRunFile, ReadsBackWhatItWrote) {
    const KeptRun run = SampleRun();
    const std::vector<std::uint8_t> bytes = run.Encode();
    // Starts on a wrong answer, so a successful Decode has to write None itself.
    KeptRun::Problem problem = KeptRun::Problem::Damaged;
    std::optional<KeptRun> back = KeptRun::Decode(bytes, &problem);
    ASSERT_TRUE(back);
    EXPECT_EQ(problem, KeptRun::Problem::None);
    EXPECT_EQ(back->build, run.build);
    EXPECT_EQ(back->room, 4);
    EXPECT_EQ(back->snapshot, run.snapshot);
    EXPECT_EQ(back->recording, run.recording);
    EXPECT_EQ(back->checks, run.checks);
}

TEST(KeptRunFile, TellsEachKindOfBadFileApart) {
    const std::vector<std::uint8_t> good = SampleRun().Encode();
    // Changes a fresh copy of the good file after it was encoded, so its checksum is not made anew
    // to match.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> b = good;
        change(b);
        return b;
    };
    const std::string text = "mossglade-prefs 1\ncoins=4\n";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        KeptRun::Problem problem;
    };
    // The byte right after the magic is the version: 2 counts as newer, 0 as damaged. The flipped
    // byte changes one bit, and the oversized file is one byte past the limit.
    const Case cases[] = {
        {"empty", {}, KeptRun::Problem::Foreign},
        {"another file", std::vector<std::uint8_t>(text.begin(), text.end()), KeptRun::Problem::Foreign},
        {"a newer version", with([](auto& b) { b[KeptRun::Magic.size()] = 2; }), KeptRun::Problem::Newer},
        {"version 0", with([](auto& b) { b[KeptRun::Magic.size()] = 0; }), KeptRun::Problem::Damaged},
        {"torn", std::vector<std::uint8_t>(good.begin(), good.begin() + 30), KeptRun::Problem::Damaged},
        {"a flipped byte", with([](auto& b) { b[30] ^= 0x40; }), KeptRun::Problem::Damaged},
        {"a byte after the end", with([](auto& b) { b.push_back(0); }), KeptRun::Problem::Damaged},
        {"too large", std::vector<std::uint8_t>(KeptRun::MaxBytes + 1, 'm'), KeptRun::Problem::TooLarge},
    };
    for (const Case& c : cases) {
        // No case expects None, so a Decode that fails without naming the problem is caught.
        KeptRun::Problem problem = KeptRun::Problem::None;
        std::string why;
        EXPECT_FALSE(KeptRun::Decode(c.bytes, &problem, &why)) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_FALSE(KeptRun::Explain(problem).empty()) << c.what;
    }
}

// The values are spoiled before encoding, so the checksum matches them and only the check of the
// values themselves can refuse the file.
TEST(KeptRunFile, ChecksValuesEvenUnderAGoodChecksum) {
    KeptRun run = SampleRun();
    run.room = 0;
    EXPECT_FALSE(KeptRun::Decode(run.Encode()));
    run = SampleRun();
    run.checks.runCoins = -4;
    EXPECT_FALSE(KeptRun::Decode(run.Encode()));
    run = SampleRun();
    run.checks.heroHp = std::nanf("");
    EXPECT_FALSE(KeptRun::Decode(run.Encode()));
}

TEST(ByteCoding, AReaderNeverReadsPastItsEnd) {
    ByteWriter w;
    w.U32(7);
    w.Text("abc");
    ByteReader r(w.Bytes());
    EXPECT_EQ(r.U32(), 7u);
    // The text is three bytes long and two are allowed. After that the reader stays failed, and
    // the next read gives zero whatever is left.
    EXPECT_EQ(r.Text(2), "") << "a text longer than allowed fails";
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U64(), 0u) << "a failed reader reads zero";
    // A length that claims more than is there.
    ByteWriter lie;
    // Claims 1000 bytes with one behind it. The limit of 1 << 20 would allow 1000, so it is the
    // count of bytes left that must stop the read.
    lie.U32(1000);
    lie.U8(1);
    ByteReader l(lie.Bytes());
    EXPECT_TRUE(l.Blob(1 << 20).empty());
    EXPECT_TRUE(l.Failed());
    // The standard check value of CRC-32 for the digits 1 to 9, which pins the usual variant of
    // the checksum.
    EXPECT_EQ(Crc32(std::vector<std::uint8_t>{'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926u);
}

}  // namespace

namespace {

// The fuzzer's seeds are real kept runs: they must still read, or the fuzzer
// starts from files this build refuses at their first byte.
// MG_WRITE_RUN_CORPUS=1 writes them afresh from a bot's run.
TEST(KeptRunFile, FuzzSeedsAreRunsThisBuildReads) {
    const std::string folder = std::string(MG_SOURCE_DIR) + "/tests/fuzz/corpus/run/";
    // Being set is what counts, not the value: 0 writes the seed as well. The test then goes on to
    // read back what it has just written.
    if (std::getenv("MG_WRITE_RUN_CORPUS")) {
        sim::SimGame game(21);
        game.StartRun();
        game.Step();
        KeptRun run;
        run.build = "seed";
        run.room = 1;
        // A real snapshot, unlike the recording below it, because the end of this test decodes the
        // snapshot too.
        run.snapshot = RunSnapshot::Capture(game.GetScene())->Encode();
        run.recording = {1, 2, 3, 4};
        run.checks = {100.0f, 0, 0};
        const std::vector<std::uint8_t> bytes = run.Encode();
        std::FILE* f = std::fopen((folder + "room1.run").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closed before the file is opened again below, so that the buffered bytes have reached
        // it.
        std::fclose(f);
    }
    std::FILE* f = std::fopen((folder + "room1.run").c_str(), "rb");
    ASSERT_TRUE(f) << "no seed in " << folder;
    std::vector<std::uint8_t> bytes(1 << 16);
    // Shrinks the buffer to the bytes really read, since Decode refuses anything after the end. A
    // seed has to fit in 65536 bytes.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::optional<KeptRun> run = KeptRun::Decode(bytes);
    ASSERT_TRUE(run);
    EXPECT_TRUE(RunSnapshot::Decode(run->snapshot));
}

}  // namespace
