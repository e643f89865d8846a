// What checking and watching a kept run costs: the whole check of the bot's
// longest winning run among seeds 1-20 (seed 2, 4:29), a jump from its start
// to its end and back to the middle, a second of watching at 4x, and the
// daily garden's par (the bot's whole run on a day's seed), and the start of
// the last moments of a long loss.
#include <benchmark/benchmark.h>

#include "Scripts/DailyGarden.h"
#include "platform/compose/DailyPar.h"
#include "platform/compose/RunReplay.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace {

const std::vector<std::uint8_t>& LongRun() {
    static const std::vector<std::uint8_t> bytes = [] {
        SessionRecorder recorder;
        {
            sim::SimGame game(2, sim::SimGame::DefaultFrameTime, &recorder);
            sim::Bot bot;
            sim::SimRunner runner(game, bot);
            runner.PlayRun(1);
        }
        return KeepLastRun(*SessionRecording::Decode(recorder.Bytes()))->Encode();
    }();
    return bytes;
}

void BM_VerifyLongestRun(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = LongRun();
    for (auto _ : state) benchmark::DoNotOptimize(VerifyRun(bytes).Verified());
}
BENCHMARK(BM_VerifyLongestRun)->Unit(benchmark::kMillisecond);

void BM_SeekToEndThenBackToTheMiddle(benchmark::State& state) {
    RunPlayback playback(*LoadRun(LongRun()));
    for (auto _ : state) {
        playback.Seek(playback.Length());
        playback.Seek(playback.Length() / 2);  // back: from the start again
    }
}
BENCHMARK(BM_SeekToEndThenBackToTheMiddle)->Unit(benchmark::kMillisecond);

// "See the last moments" on the longest loss among seeds 1-60 (seed 46,
// room 9, 2:55): the run to its end to learn what dealt the blow, then back to
// five seconds before it.
void BM_LastMomentsStart(benchmark::State& state) {
    static const std::vector<std::uint8_t> bytes = [] {
        SessionRecorder recorder;
        {
            sim::SimGame game(46, sim::SimGame::DefaultFrameTime, &recorder);
            sim::Bot bot;
            sim::SimRunner runner(game, bot);
            runner.PlayRun(1);
        }
        return KeepLastRun(*SessionRecording::Decode(recorder.Bytes()))->Encode();
    }();
    for (auto _ : state) {
        RunPlayback playback(*LoadRun(bytes));
        playback.Seek(playback.Length());
        benchmark::DoNotOptimize(playback.LastBlow().source);
        playback.Seek(playback.Length() - 5.0);
    }
}
BENCHMARK(BM_LastMomentsStart)->Unit(benchmark::kMillisecond);

void BM_OneSecondAtFourTimes(benchmark::State& state) {
    RunPlayback playback(*LoadRun(LongRun()));
    playback.SetSpeed(4.0);
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) playback.Advance(1.0 / 60.0);
        if (playback.Finished()) playback.Seek(0.0);
    }
}
BENCHMARK(BM_OneSecondAtFourTimes)->Unit(benchmark::kMillisecond);

void BM_DailyPar(benchmark::State& state) {
    const std::uint64_t seed = DailyGarden::SeedFor(20261225);
    for (auto _ : state) benchmark::DoNotOptimize(PlayDailyPar(seed).room);
}
BENCHMARK(BM_DailyPar)->Unit(benchmark::kMillisecond);

}  // namespace
