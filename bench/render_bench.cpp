// The renderer's CPU side for a busy frame of the real game: room 9's wave on
// the field, a hundred seeds in flight, damage numbers popping, the HUD over
// it. Measures SceneFrame::Build (world pass, UI pass, texture packing and the
// overlap-safe regrouping into batches); the GL submission is one buffer
// upload plus one call per batch. Counters: draw calls (batches) and quads.
//
// Budget: ≤ 1 ms and ≤ 16 draw calls.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/GameManager.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/gl/GlRenderer.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "platform/render/SceneFrame.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/UIRoot.h"

namespace {

constexpr int ShotsInFlight = 100;
constexpr int DamageNumbers = 24;

struct BusyGame {
    // The game's font, before the game is composed with it.
    struct Fonts {
        Fonts() { FontLibrary::SetDefault(FontLibrary::FromSystem(std::cerr)); }
    } fonts;
    GameSession session{SoundClips{}, nullptr, 9};
    Scene& scene = session.GetScene();
    const ComposedGame& game = session.Game();
    HeadlessHost host{session};

    BusyGame() {
        host.Run(5);
        if (GameManager* gm = game.gameManager.Get()) gm->StartRun();
        if (RoomManager* rooms = game.roomManager.Get()) rooms->StartRoom(9);
        host.RunSeconds(3.0f);  // the wave is in
        for (int i = 0; i < ShotsInFlight; ++i) {
            float a = static_cast<float>(i) * 0.7f;
            Projectile::Fire(scene, {std::cos(a) * 3.0f, std::sin(a) * 2.0f, 0.0f}, {std::cos(a), std::sin(a)}, 0.5f, 1.0f,
                             true, nullptr);
        }
        for (int i = 0; i < DamageNumbers; ++i)
            DamageNumber::Spawn(scene, {-6.0f + static_cast<float>(i) * 0.5f, 0.0f, 0.0f}, 3.0f + static_cast<float>(i),
                                Rgba::White());
        host.Run(2);
    }
};

BusyGame& Game() {
    static BusyGame game;
    return game;
}

void BM_BusyFrame(benchmark::State& state) {
    BusyGame& g = Game();
    auto width = static_cast<int>(state.range(0));
    auto height = static_cast<int>(state.range(1));
    g.scene.MutableInput().screenWidth = width;
    g.scene.MutableInput().screenHeight = height;
    SceneFrame frame;
    frame.Build(g.scene, g.game.camera.Get(), g.game.uiRoot.Get(), width, height);  // warm caches
    for (auto _ : state) {
        frame.Build(g.scene, g.game.camera.Get(), g.game.uiRoot.Get(), width, height);
        benchmark::DoNotOptimize(frame.List().Vertices().data());
    }
    state.counters["draw_calls"] = static_cast<double>(frame.List().Batches().size());
    state.counters["quads"] = static_cast<double>(frame.List().QuadCount());
    state.counters["textures_packed"] = static_cast<double>(frame.Packer().PackedCount());
}
BENCHMARK(BM_BusyFrame)->Args({1280, 720})->Args({2400, 1080})->Unit(benchmark::kMicrosecond);

// The CPU half of uploading a texture page: a 1024 x 1024 glyph page (white,
// clear except a band of glyph edges) premultiplied on its way to GL. It is
// part of the first frame's time, and of every frame that adds a glyph.
void BM_PremultiplyGlyphPage(benchmark::State& state) {
    constexpr std::size_t Side = 1024;
    std::vector<std::uint8_t> src(Side * Side * 4u, 255), dst(src.size());
    for (std::size_t i = 0; i < Side * Side; ++i) {
        std::size_t row = i / Side;
        // The bottom eighth holds glyphs: coverage of every value; above it clear.
        src[i * 4 + 3] = row < Side / 8 ? static_cast<std::uint8_t>((i * 37u) & 255u) : 0;
    }
    for (auto _ : state) {
        GlRenderer::Premultiply(src.data(), dst.data(), Side * Side);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(src.size()));
}
BENCHMARK(BM_PremultiplyGlyphPage)->Unit(benchmark::kMicrosecond);

}  // namespace
