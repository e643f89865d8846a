// The cost of the game's art: painting every sprite from an empty cache (what
// start-up and the first boss fight pay, budget 5 ms in all) and a cached seed
// request, paid at every shot (budget 200 ns: key text and one lookup).
#include <benchmark/benchmark.h>

#include "Scripts/SpriteFactory.h"

namespace {

using SF = SpriteFactory;

void PaintEverySprite() {
    const Rgba white = Rgba::White();
    const Rgba panel{0.12f, 0.14f, 0.12f, 0.65f};
    benchmark::DoNotOptimize(SF::PlayerSprite());
    benchmark::DoNotOptimize(SF::HelperSprite());
    benchmark::DoNotOptimize(SF::WeedSprite());
    benchmark::DoNotOptimize(SF::SpitterSprite());
    benchmark::DoNotOptimize(SF::BeetleSprite());
    benchmark::DoNotOptimize(SF::BossSprite());
    benchmark::DoNotOptimize(SF::SeedSprite(SF::SunYellow));
    benchmark::DoNotOptimize(SF::SeedSprite({1.0f, 0.55f, 0.25f, 1.0f}));
    benchmark::DoNotOptimize(SF::SeedSprite({0.55f, 0.85f, 1.0f, 1.0f}));
    benchmark::DoNotOptimize(SF::SeedSprite(SF::WeedPurple));
    benchmark::DoNotOptimize(SF::PetalSprite());
    for (Rgba petal : {SF::PetalPink, SF::SunYellow, SF::Cream, SF::SkyBlue})
        benchmark::DoNotOptimize(SF::FlowerDeco(petal));
    benchmark::DoNotOptimize(SF::FloorSprite());
    benchmark::DoNotOptimize(SF::Solid(SF::Cream));
    benchmark::DoNotOptimize(SF::RoundedRect(white.WithAlpha(0.2f), 128, 128, 0.5f));
    benchmark::DoNotOptimize(SF::RoundedRect(white.WithAlpha(0.55f), 96, 96, 0.5f));
    benchmark::DoNotOptimize(SF::RoundedRect({0.1f, 0.16f, 0.1f, 0.72f}, 128, 128, 0.05f));
    benchmark::DoNotOptimize(SF::RoundedRect(SF::Cream, 128, 160, 0.1f));
    benchmark::DoNotOptimize(SF::RoundedRect({0.45f, 0.78f, 0.95f, 0.88f}, 128, 128, 0.03f));
    for (Rgba bg : {SF::GrassGreen, SF::SunYellow, SF::PetalPink})
        benchmark::DoNotOptimize(SF::RoundedRect(bg, 128, 64, 0.22f));
    benchmark::DoNotOptimize(SF::RoundedRect(panel, 128, 48, 0.35f));
    benchmark::DoNotOptimize(SF::RoundedRect(SF::GrassGreen, 96, 32, 0.4f));
    benchmark::DoNotOptimize(SF::RoundedRect(panel, 128, 32, 0.4f));
    benchmark::DoNotOptimize(SF::RoundedRect(SF::ShroomRed, 96, 32, 0.4f));
    benchmark::DoNotOptimize(SF::RoundedRect(SF::Cream, 128, 128, 0.08f));
}

void BM_PaintEverySpriteFromEmptyCache(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SF::ResetCacheForTests();
        state.ResumeTiming();
        PaintEverySprite();
    }
    state.counters["sprites"] = static_cast<double>(SF::CacheSize());
}
BENCHMARK(BM_PaintEverySpriteFromEmptyCache)->Unit(benchmark::kMillisecond);

// The biggest single paints, to see where the budget goes.
void BM_PaintFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SF::ResetCacheForTests();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SF::FloorSprite());
    }
}
BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMicrosecond);

void BM_PaintBoss(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SF::ResetCacheForTests();
        state.ResumeTiming();
        benchmark::DoNotOptimize(SF::BossSprite());
    }
}
BENCHMARK(BM_PaintBoss)->Unit(benchmark::kMicrosecond);

// A shot's sprite request once the cache is warm, with the cache holding every
// sprite of the game so the lookup sees a realistic map.
void BM_CachedSeedSprite(benchmark::State& state) {
    SF::ResetCacheForTests();
    PaintEverySprite();
    const Rgba tints[] = {SF::SunYellow, {1.0f, 0.55f, 0.25f, 1.0f}, {0.55f, 0.85f, 1.0f, 1.0f}, SF::WeedPurple};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SF::SeedSprite(tints[i & 3]));
        ++i;
    }
}
BENCHMARK(BM_CachedSeedSprite)->Unit(benchmark::kNanosecond);

}  // namespace
