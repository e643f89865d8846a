// The engine's own cost per frame: stepping many behaviours that do almost
// nothing, so what is measured is the frame loop itself.
#include <benchmark/benchmark.h>

#include "platform/core/Scene.h"

namespace {
class Spinner : public Behaviour {
public:
    float angle = 0.0f;

protected:
    void Update() override { angle += DeltaTime(); }
    void LateUpdate() override { angle *= 0.999f; }
};

void BM_FrameWithBehaviours(benchmark::State& state) {
    Scene scene;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) scene.CreateObject("o")->AddBehaviour<Spinner>();
    scene.Step(1.0f / 60.0f);  // start steps out of the way
    for (auto _ : state) scene.Step(1.0f / 60.0f);
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Spawning and destroying in the same frame, as enemies and popups come and go.
void BM_CreateAndDestroy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) scene.CreateObject("e")->AddBehaviour<Spinner>()->Object().Destroy();
        scene.Step(1.0f / 60.0f);
    }
}
BENCHMARK(BM_CreateAndDestroy)->Unit(benchmark::kMicrosecond);
}  // namespace
