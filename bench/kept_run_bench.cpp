// The cost of keeping the run in progress: one frame of a bot's run with and
// without the keeper (recording every feed, writing the kept run to a store
// in memory every 2 s and at room starts), the recorder's own cost per feed,
// and the time to continue a run kept late in room 10 (the room start put
// back and the room's record played again to its last frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <vector>

#include "Scripts/ContinueOffer.h"
#include "Scripts/GameManager.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/RunKeeper.h"
#include "platform/compose/SessionRecord.h"
#include "platform/storage/RunStore.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace {

// A bot's run from its start, one frame per call; a new run when it ends.
struct BotRun {
    sim::SimGame game;
    sim::Bot bot;
    sim::SimRunner runner{game, bot};
    MemoryRunStore store;
    std::unique_ptr<RunKeeper> keeper;

    BotRun(std::uint64_t seed, bool keep) : game(seed) {
        if (keep) {
            keeper = std::make_unique<RunKeeper>(game.Session(), store, "bench");
            keeper->Open();
        }
        runner.StartRun();
    }
    void Frame() {
        const GameState s = game.Game()->State();
        if (s == GameState::GameOver || s == GameState::Win) {
            runner.StartRun();
        } else if (s != GameState::Draft || !runner.PickCard()) {
            runner.StepOnce();
        }
        if (keeper) keeper->AfterFrame(sim::SimGame::DefaultFrameTime);
    }
};

void BM_BotFrame(benchmark::State& state) {
    BotRun run(7, state.range(0) != 0);
    for (auto _ : state) run.Frame();
    state.SetLabel(state.range(0) ? "kept" : "not kept");
}
BENCHMARK(BM_BotFrame)->Arg(0)->Arg(1);

// The recorder alone: a frame's feed with the keys changing now and then.
void BM_RecorderAdd(benchmark::State& state) {
    SessionRecorder recorder;
    recorder.Begin(1);
    SessionFeed feed;
    feed.kind = SessionFeed::Kind::Step;
    feed.seconds = 1.0f / 60.0f;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        if (++frame % 7 == 0) feed.input.axisHorizontal = feed.input.axisHorizontal > 0.0f ? -1.0f : 1.0f;
        recorder.Add(feed);
        // A room's record at most: it starts afresh at every room start.
        if (frame % 7200 == 0) recorder.Restart();
    }
}
BENCHMARK(BM_RecorderAdd);

// A run kept late in room 10 (seed 1's bot wins), continued in a fresh game.
std::vector<std::uint8_t> KeptLateInRoom10() {
    BotRun run(1, true);
    std::vector<std::uint8_t> last;
    for (int i = 0; i < 200000; ++i) {
        run.Frame();
        const GameManager* gm = run.game.Game();
        const bool inTen = run.game.Rooms()->CurrentRoom() == 10;
        if (inTen && gm->State() != GameState::Playing) break;  // won: the last kept moment before it
        if (inTen && run.store.kept) last = *run.store.kept;
    }
    return last;
}

void BM_ContinueLateInRoom10(benchmark::State& state) {
    static const std::vector<std::uint8_t> kept = KeptLateInRoom10();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<sim::SimGame>(3);
        MemoryRunStore store;
        store.kept = kept;
        RunKeeper keeper(game->Session(), store, "bench");
        keeper.Open();
        game->Refs().continueOffer->ContinueChosen.Invoke();
        state.ResumeTiming();
        keeper.AfterFrame(0.0);  // the Continue: restore and replay
        state.PauseTiming();
        if (keeper.LastContinue() != RunKeeper::Outcome::Replayed) state.SkipWithError("the replay did not arrive");
        steps = keeper.ReplayedSteps();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["kept_bytes"] = static_cast<double>(kept.size());
}
BENCHMARK(BM_ContinueLateInRoom10)->Unit(benchmark::kMillisecond);

}  // namespace
