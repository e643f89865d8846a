// Mixer cost per device buffer: 32 overlapping one-shots (the most the game
// ever has sounding at once, with margin), each at its own pitch, mixed into a
// 512-frame buffer, as the SDL callback asks for it. Times are per buffer.
// With music: the same, and the game's busiest room theme at 100 % under them.
// Music synthesis alone: one buffer of each theme at its busiest, and its
// share of one core in real time (the budget is 2 %).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Scripts/GameScore.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicPlayer.h"

namespace {

constexpr int Voices = 32;
constexpr std::size_t BufferFrames = 512;

std::shared_ptr<const AudioClip> LongTone(int rate) {
    // Long enough that voices rarely end during a run; they are restarted when
    // they do, so every timed buffer mixes a full set.
    std::vector<float> s(static_cast<std::size_t>(rate) * 20);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.02f * std::sin(0.05f * static_cast<float>(i));
    return std::make_shared<const AudioClip>("tone", rate, std::move(s));
}

void Refill(Mixer& mixer, const std::shared_ptr<const AudioClip>& clip) {
    for (int v = mixer.ActiveVoiceCount(); v < Voices; ++v) {
        mixer.Play(clip, 0.8f, 0.92f + 0.005f * static_cast<float>(v));
    }
}

std::shared_ptr<MusicPlayer> Music(std::string_view theme, int level) {
    auto music = std::make_shared<MusicPlayer>();
    music->SetScore(GameScore::Make().score);
    music->Play(theme, level);
    return music;
}

template <class Sample>
void MixVoices(benchmark::State& state, std::shared_ptr<MusicPlayer> music = nullptr) {
    const int channels = static_cast<int>(state.range(0));
    Mixer mixer(48000, Mixer::DefaultMaxVoices, std::move(music));
    const auto clip = LongTone(44100);
    std::vector<Sample> out(BufferFrames * static_cast<std::size_t>(channels));
    Refill(mixer, clip);
    mixer.Mix(std::span<Sample>(out), channels);
    for (auto _ : state) {
        if (mixer.ActiveVoiceCount() < Voices) Refill(mixer, clip);
        mixer.Mix(std::span<Sample>(out), channels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["voices"] = mixer.ActiveVoiceCount();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BufferFrames));
}

void BM_Mix32VoicesFloat(benchmark::State& state) { MixVoices<float>(state); }
void BM_Mix32VoicesInt16(benchmark::State& state) { MixVoices<std::int16_t>(state); }
void BM_Mix32VoicesWithMusic(benchmark::State& state) { MixVoices<float>(state, Music(GameScore::Rooms, 9)); }

void BM_MusicSynthesis(benchmark::State& state, std::string_view theme, int level) {
    const auto music = Music(theme, level);
    std::vector<float> out(BufferFrames);
    for (auto _ : state) {
        music->Render(out.data(), out.size(), 48000);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = music->SoundingVoices();
    // Seconds of processor per second of music (a fraction: "3m" is 0.3 %).
    state.counters["share_of_core"] = benchmark::Counter(static_cast<double>(BufferFrames) / 48000.0,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// The game thread's side: queueing one cue.
void BM_QueuePlay(benchmark::State& state) {
    Mixer mixer(48000);
    const auto clip = LongTone(22050);
    std::vector<float> out(64);
    std::int64_t n = 0;
    for (auto _ : state) {
        mixer.Play(clip, 1.0f, 1.0f);
        if (++n % 32 == 0) {
            state.PauseTiming();
            mixer.StopAll();
            mixer.Mix(out);
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_Mix32VoicesFloat)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix32VoicesInt16)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix32VoicesWithMusic)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MusicSynthesis, title, GameScore::Title, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MusicSynthesis, rooms_calm, GameScore::Rooms, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MusicSynthesis, rooms_urgent, GameScore::Rooms, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MusicSynthesis, boss, GameScore::Boss, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueuePlay);
