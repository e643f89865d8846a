// The renderer's CPU side for a busy frame of the real game: room 9's wave on
// the field, a hundred seeds in flight, damage numbers popping, the HUD over
// it. Measures SceneFrame::Build (world pass, UI pass, texture packing and the
// overlap-safe regrouping into batches); the GL submission is one buffer
// upload plus one call per batch. Counters: draw calls (batches) and quads.
//
// Budget: ≤ 1 ms and ≤ 16 draw calls.
//
// BM_BossRoomEffects is the effects layer at its busiest: room 10's boss and
// its weeds, twenty kills a second (puffs, rings, coins flying to the counter),
// sparks from two hits a frame, the hurt glow, the heartbeat, the boss's banner
// and the outlines, against the same frame without effects (effects:0), in
// the same run. Budget for the difference: ≤ 0.2 ms and ≤ 2 draw calls.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/GameEffects.h"
#include "Scripts/GameSettings.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Preferences.h"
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

struct BossGame {
    struct Fonts {
        Fonts() { FontLibrary::SetDefault(FontLibrary::FromSystem(std::cerr)); }
    } fonts;
    MemoryPreferences prefs;
    struct Store {
        explicit Store(MemoryPreferences& p) { Preferences::SetCurrent(&p); }
    } store{prefs};
    GameSession session{SoundClips{}, nullptr, 10};
    Scene& scene = session.GetScene();
    const ComposedGame& game = session.Game();
    HeadlessHost host{session};

    BossGame() {
        host.Run(5);
        if (GameManager* gm = game.gameManager.Get()) gm->StartRun();
        if (RoomManager* rooms = game.roomManager.Get()) rooms->StartRoom(10);
        host.RunSeconds(1.5f);  // the boss has landed
        for (int i = 0; i < ShotsInFlight / 2; ++i) {
            float a = static_cast<float>(i) * 0.7f;
            Projectile::Fire(scene, {std::cos(a) * 3.0f, std::sin(a) * 2.0f, 0.0f}, {std::cos(a), std::sin(a)}, 0.5f, 1.0f,
                             i % 2 == 0, nullptr);
        }
        host.Run(2);
    }
};

BossGame& Boss() {
    static BossGame game;
    return game;
}

void BM_BossRoomEffects(benchmark::State& state) {
    BossGame& g = Boss();
    const bool effects = state.range(0) != 0;
    const auto width = static_cast<int>(state.range(1));
    const auto height = static_cast<int>(state.range(2));
    GameSettings::SetOutlinesOn(effects);
    GameSettings::SetReducedMotion(false);
    GameEffects& fx = g.session.Effects();
    fx.Layer().Clear();
    SceneFrame frame;
    const UIRoot* root = g.game.uiRoot.Get();
    (void)root;
    std::uint64_t n = 0;
    std::size_t quads = 0;
    auto build = [&] {
        if (!effects) {
            frame.Build(g.scene, g.game.camera.Get(), g.game.uiRoot.Get(), width, height);
            return;
        }
        // What the session does for a frame of effects: read the frame's
        // events, move everything, build the frame over the scene.
        ++n;
        GameFeedback::Event e;
        e.center = {std::cos(static_cast<float>(n) * 0.37f) * 5.0f, std::sin(static_cast<float>(n) * 0.23f) * 3.0f};
        e.at = e.center + Vec2{0.3f, 0.3f};
        e.kind = GameFeedback::Kind::EnemyHit;
        fx.Play(e);
        fx.Play(e);
        if (n % 3 == 0) {  // twenty kills a second at 60 frames a second
            e.kind = GameFeedback::Kind::EnemyKilled;
            e.coins = 2;
            fx.Play(e);
        }
        if (n % 30 == 0) fx.Hurt();
        if (n % 120 == 0) {
            e.kind = GameFeedback::Kind::BossEntered;
            fx.Play(e);
        }
        fx.Layer().SetHeartbeat(true, {0.6f, 0.0f, 0.05f, 1.0f});
        fx.Layer().Step(1.0f / 60.0f);
        fx.AimCoins();
        frame.Build(g.scene, g.game.camera.Get(), g.game.uiRoot.Get(), width, height, nullptr, &fx.Layer(),
                    &fx.WorldOptions(height));
    };
    for (int i = 0; i < 240; ++i) build();  // warm caches, and the effects up to their steady state
    for (auto _ : state) {
        build();
        benchmark::DoNotOptimize(frame.List().Vertices().data());
        quads = frame.List().QuadCount();
    }
    state.counters["draw_calls"] = static_cast<double>(frame.List().Batches().size());
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["particles"] = static_cast<double>(fx.Layer().Particles().size());
    GameSettings::SetOutlinesOn(false);
}
BENCHMARK(BM_BossRoomEffects)
    ->ArgNames({"effects", "w", "h"})
    ->Args({0, 1280, 720})
    ->Args({1, 1280, 720})
    ->Args({0, 2400, 1080})
    ->Args({1, 2400, 1080})
    ->Unit(benchmark::kMicrosecond);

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
