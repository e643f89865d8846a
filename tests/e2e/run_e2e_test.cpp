// Whole runs, headless: the game's own scene played by the simulator's bot
// with a seed, and the run's story read back from its trace.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/MetaSave.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace {

using sim::TraceEvent;

const std::string BestRoomKey(MetaSave::BestRoomKey);
const std::string CoinsKey(MetaSave::CoinsKey);

std::vector<const TraceEvent*> Events(const std::vector<TraceEvent>& all, const std::string& type) {
    std::vector<const TraceEvent*> out;
    for (const TraceEvent& e : all)
        if (e.type == type) out.push_back(&e);
    return out;
}

std::vector<const TraceEvent*> StoreWrites(const std::vector<TraceEvent>& all, const std::string& key) {
    std::vector<const TraceEvent*> out;
    for (const TraceEvent* e : Events(all, "store_write"))
        if (e->Str("key") == key) out.push_back(e);
    return out;
}

struct PlayedRun {
    sim::RunResult result;
    std::vector<TraceEvent> trace;
};

// One run of a fresh game with this seed, its trace kept.
PlayedRun Play(std::uint64_t seed, bool standStill = false) {
    sim::SimGame game(seed);
    game.Log().keep = true;
    sim::Bot bot;
    sim::SimRunner runner(game, bot);
    if (standStill) runner.keys = [](std::uint64_t) { return Vec2{}; };
    PlayedRun run;
    run.result = runner.PlayRun(1);
    run.trace = game.Log().Events();
    return run;
}

// The first of these seeds whose run ends as asked.
std::optional<PlayedRun> FindRun(sim::RunOutcome outcome, std::uint64_t firstSeed, int tries) {
    for (int i = 0; i < tries; ++i) {
        PlayedRun run = Play(firstSeed + static_cast<std::uint64_t>(i));
        if (run.result.outcome == outcome) return run;
    }
    return std::nullopt;
}

// Each room start writes the best room in the same frame, before the start is
// seen, while the room is a new best (the store starts empty).
void ExpectBestRoomRecordedAtEachStart(const std::vector<TraceEvent>& trace) {
    const auto writes = StoreWrites(trace, BestRoomKey);
    for (const TraceEvent* start : Events(trace, "room_start")) {
        bool recorded = false;
        for (const TraceEvent* w : writes)
            recorded |= w->frame == start->frame && w->Num("value") == start->Num("room");
        EXPECT_TRUE(recorded) << "room " << start->Num("room") << " started at " << start->time
                              << " without being recorded as the best";
    }
}

// The run's coins are the sum of its kills' coins, banked once at the end.
void ExpectCoinsBankedOnce(const std::vector<TraceEvent>& trace, const sim::RunResult& r) {
    double killed = 0.0;
    for (const TraceEvent* d : Events(trace, "death")) killed += d->Num("coins");
    EXPECT_EQ(killed, r.coins);
    const auto banked = StoreWrites(trace, CoinsKey);
    ASSERT_EQ(banked.size(), 1u) << "the coins are banked exactly once";
    EXPECT_EQ(banked[0]->Num("value"), r.coins) << "a fresh store: the total is this run's coins";
}

TEST(RunEndToEnd, AWonRunClearsAllTenRoomsAndBanksItsCoinsOnce) {
    std::optional<PlayedRun> won = FindRun(sim::RunOutcome::Won, 1, 12);
    ASSERT_TRUE(won) << "the bot won none of 12 seeded runs";
    const auto& trace = won->trace;
    const sim::RunResult& r = won->result;

    EXPECT_EQ(r.roomReached, 10);
    EXPECT_EQ(r.roomsCleared, 10) << "the end panel shows 10 rooms cleared";

    const auto starts = Events(trace, "room_start");
    ASSERT_EQ(starts.size(), 10u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i]->Num("room"), static_cast<double>(i + 1));
        EXPECT_EQ(starts[i]->Find("boss") && std::get<bool>(*starts[i]->Find("boss")), (i + 1) % 5 == 0);
    }
    const auto clears = Events(trace, "room_cleared");
    ASSERT_EQ(clears.size(), 10u);
    EXPECT_EQ(clears.back()->Num("room"), 10.0);
    EXPECT_EQ(clears.back()->Num("rooms_cleared"), 10.0);

    // A card after every room but the last.
    EXPECT_EQ(Events(trace, "draft_pick").size(), 9u);

    // The boss came in rooms 5 and 10, with 320 and 640 hit points.
    std::vector<double> bosses;
    for (const TraceEvent* s : Events(trace, "spawn"))
        if (s->Str("kind") == "KingMushroom") bosses.push_back(s->Num("hp"));
    EXPECT_EQ(bosses, (std::vector<double>{320.0, 640.0}));

    const auto states = Events(trace, "state");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back()->Str("to"), "Win");
    EXPECT_EQ(states.back()->Num("rooms_cleared"), 10.0);
    EXPECT_EQ(states.back()->Num("run_coins"), r.coins);
    for (const TraceEvent* s : states) EXPECT_NE(s->Str("to"), "GameOver");

    ExpectBestRoomRecordedAtEachStart(trace);
    EXPECT_EQ(StoreWrites(trace, BestRoomKey).back()->Num("value"), 10.0);
    ExpectCoinsBankedOnce(trace, r);

    int win = 0, lose = 0;
    for (const TraceEvent* c : Events(trace, "cue")) {
        win += c->Str("clip") == "win";
        lose += c->Str("clip") == "lose";
    }
    EXPECT_EQ(win, 1);
    EXPECT_EQ(lose, 0);
}

TEST(RunEndToEnd, ALostRunEndsOnceAndBanksOnce) {
    // A hero who never moves is overrun sooner or later.
    PlayedRun lost = Play(5, true);
    ASSERT_EQ(lost.result.outcome, sim::RunOutcome::Lost);
    const auto& trace = lost.trace;
    const auto states = Events(trace, "state");
    int overs = 0;
    for (const TraceEvent* s : states) overs += s->Str("to") == "GameOver";
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(states.back()->Str("to"), "GameOver");
    EXPECT_EQ(states.back()->Num("run_coins"), lost.result.coins);
    // The last blow took the hero to 0.
    const auto hurts = Events(trace, "hero_damage");
    ASSERT_FALSE(hurts.empty());
    EXPECT_EQ(hurts.back()->Num("hp"), 0.0);
    ExpectBestRoomRecordedAtEachStart(trace);
    if (lost.result.coins > 0) {
        ExpectCoinsBankedOnce(trace, lost.result);
    } else {
        EXPECT_TRUE(StoreWrites(trace, CoinsKey).empty()) << "nothing to bank, nothing written";
    }
    int loseCues = 0;
    for (const TraceEvent* c : Events(trace, "cue")) loseCues += c->Str("clip") == "lose";
    EXPECT_EQ(loseCues, 1);
}

TEST(RunEndToEnd, BotLosingRunTellsTheSameStory) {
    std::optional<PlayedRun> lost = FindRun(sim::RunOutcome::Lost, 1, 30);
    ASSERT_TRUE(lost) << "the bot lost none of 30 seeded runs";
    const auto& trace = lost->trace;
    const auto starts = Events(trace, "room_start");
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back()->Num("room"), lost->result.roomReached);
    EXPECT_EQ(Events(trace, "room_cleared").size(), static_cast<std::size_t>(lost->result.roomsCleared));
    ExpectBestRoomRecordedAtEachStart(trace);
    ExpectCoinsBankedOnce(trace, lost->result);
}

TEST(RunEndToEnd, TheSameSeedIsTheSameRunFrameForFrame) {
    const PlayedRun a = Play(3);
    const PlayedRun b = Play(3);
    ASSERT_EQ(a.trace.size(), b.trace.size());
    for (std::size_t i = 0; i < a.trace.size(); ++i) ASSERT_EQ(a.trace[i].ToJson(), b.trace[i].ToJson()) << i;
    const PlayedRun c = Play(4);
    const auto firstSpawn = [](const PlayedRun& r) { return Events(r.trace, "spawn").at(0)->ToJson(); };
    EXPECT_NE(firstSpawn(a), firstSpawn(c)) << "another seed plays another run";
}

TEST(RunEndToEnd, PlayAgainStartsEachRunFromRoomOneWithNothingLeftOver) {
    sim::SimGame game(11);
    game.Log().keep = true;
    sim::Bot bot;
    sim::SimRunner runner(game, bot);
    runner.keys = [](std::uint64_t) { return Vec2{}; };  // quick losses
    std::vector<sim::RunResult> runs;
    for (int i = 1; i <= 3; ++i) runs.push_back(runner.PlayRun(i));
    for (const sim::RunResult& r : runs) EXPECT_EQ(r.outcome, sim::RunOutcome::Lost);
    const auto& trace = game.Log().Events();
    // Each run's first room start is room 1, and banks once at its end.
    int firstRooms = 0;
    for (const TraceEvent* s : Events(trace, "room_start")) firstRooms += s->Num("room") == 1.0;
    EXPECT_EQ(firstRooms, 3);
    int banked = 0;
    for (const sim::RunResult& r : runs) banked += r.coins > 0;
    EXPECT_EQ(StoreWrites(trace, CoinsKey).size(), static_cast<std::size_t>(banked));
    // After every reset the same objects are alive, and no enemy or second
    // spawn sequence is.
    const auto& samples = runner.Samples();
    ASSERT_EQ(samples.size(), 3u);
    for (const sim::MemorySample& s : samples) {
        EXPECT_EQ(s.objects, samples[0].objects);
        EXPECT_EQ(s.enemies, 0u);
        EXPECT_LE(s.routines, 1u);
    }
}

}  // namespace
