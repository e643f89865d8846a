#pragma once
// Short-lived pictures drawn over a finished scene: particles in the world
// (puffs, sparks, petals), coins flying to a point on the screen, edge glows,
// a banner, a bright burst and a shake of the world's picture. None of it is a
// scene object and none of it reads or draws the game's random numbers: the
// layer has a random source of its own, so what the game does and what a scene
// dump or trace shows is the same with or without it.
//
//   EffectsLayer fx;
//   fx.Burst(recipe, worldPoint, direction);   // whenever the game says so
//   fx.Step(dt);                               // with the world's time
//   SceneFrame::Build(..., &fx);               // world part, then screen parts
//
// Flashes (an edge glow or a burst that brightens or darkens a part of the
// screen) are rationed in every mode: at most MaxFlashesPerSecond start in any
// second, and a flash covers at most MaxFlashCoverage of the screen. With
// Reduced motion there is no shake, no flash and fewer particles.
//
// A layer with nothing running adds no quads, so a still screen stays still.

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/WorldPass.h"

class DrawList;
class FontLibrary;
class Texture;

class EffectsLayer {
public:
    static constexpr int MaxFlashesPerSecond = 3;
    static constexpr float MaxFlashCoverage = 0.25f;
    // Room for the busiest second of the game (a boss room with 20 kills):
    // past it new particles are dropped rather than old ones cut short.
    static constexpr std::size_t MaxParticles = 768;
    static constexpr std::size_t MaxCoins = 64;

    enum class Shape : std::uint8_t { Dot, Petal, Spark, Ring };

    // A spray of particles from one point. Sizes are world units across.
    struct Burst {
        Shape shape = Shape::Dot;
        int count = 8;
        int reducedCount = 3;  // with Reduced motion
        Rgba colors[3] = {Rgba::White(), Rgba::White(), Rgba::White()};
        int colorCount = 1;
        float speedMin = 1.0f, speedMax = 3.0f;  // world units a second
        float spread = 2.0f * Pi;                // radians round the direction
        float lifeMin = 0.25f, lifeMax = 0.4f;
        float sizeStart = 0.18f, sizeEnd = 0.05f;
        float drag = 4.0f;      // velocity lost, a share a second
        float gravity = 0.0f;   // world units a second squared, downwards
        float startRadius = 0.0f;  // particles start this far out
        bool spin = true;
        bool overUi = false;    // drawn over the UI (a panel would hide it)
    };

    struct Particle {
        Vec2 pos, vel;
        float age = 0.0f, life = 1.0f;
        float size0 = 0.1f, size1 = 0.1f;
        float drag = 0.0f, gravity = 0.0f;
        float angle = 0.0f, spin = 0.0f;
        Rgba color;
        Shape shape = Shape::Dot;
        bool overUi = false;  // drawn over the UI, still placed in the world
    };

    struct Coin {
        Vec2 from;  // world point
        float delay = 0.0f, age = 0.0f, duration = 0.5f;
        float arc = 0.0f;  // sideways bow, a share of the flight's length
    };

    struct Flash {
        float started = 0.0f;
        float coverage = 0.0f;  // share of the screen it covers
    };

    // A list of at most N that never allocates: the layer's few kinds of
    // things each live in one, which is also less code on the web page than
    // a growing vector.
    template <class T, std::size_t N>
    class List {
    public:
        bool Add(const T& item) {
            if (count >= N) return false;
            items[count++] = item;
            return true;
        }
        // Drops every item for which drop(item) is true, keeping the order.
        template <class Drop>
        std::size_t DropIf(Drop&& drop) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i)
                if (!drop(items[i])) items[kept++] = items[i];
            const std::size_t dropped = count - kept;
            count = kept;
            return dropped;
        }
        void DropFirst(std::size_t k) {
            k = k < count ? k : count;
            for (std::size_t i = k; i < count; ++i) items[i - k] = items[i];
            count -= k;
        }
        void clear() { count = 0; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        const T* begin() const { return items; }
        const T* end() const { return items + count; }
        T* begin() { return items; }
        T* end() { return items + count; }
        const T& operator[](std::size_t i) const { return items[i]; }
        const T& back() const { return items[count - 1]; }

    private:
        T items[N];
        std::size_t count = 0;
    };


    void SetReduced(bool on) { reduced = on; }
    // While a panel is over a held game (the pause panel) nothing is drawn
    // over the UI: the layer's coins and petals wait, hidden, with the world.
    void SetOverUiHidden(bool hidden) { overUiHidden = hidden; }
    bool Reduced() const { return reduced; }

    // Particles in the world from `at`, sprayed round `direction`.
    void Spray(const Burst& burst, Vec2 at, Vec2 direction = {0.0f, 1.0f});
    // `count` coins leaving world point `from` one after another for the
    // target (SetCoinTarget); each arrival pops the target.
    void SendCoins(Vec2 from, int count);
    void SetCoinTarget(Vec2 centerPx, float sizePx) {
        coinTarget = centerPx;
        coinTargetSize = sizePx;
    }
    // The world picture shakes by up to `strength` of the screen's height,
    // fading over `seconds`. The camera does not move.
    void Shake(float strength, float seconds);
    // A red (or any) glow along the screen's edges for `seconds`; a flash.
    bool EdgeGlow(Rgba color, float seconds);
    // Below a threshold of health: slow beats at the edges while on.
    void SetHeartbeat(bool on, Rgba color);
    // A bright disc at a world point for `seconds`; a flash.
    bool Bloom(Vec2 at, float radiusWorld, Rgba color, float seconds);
    // A name across the screen for `seconds`.
    void ShowBanner(const std::string& text, Rgba textColor, Rgba ribbonColor, float seconds);

    // The world's time since the last step (nothing moves while the game is
    // paused, as the world does not).
    void Step(float dt);
    // Everything drops, as a new run or a new scene would have it.
    void Clear();

    // Something is moving: frames differ while this holds.
    bool Animating() const;
    // The world's shake offset in pixels for a target this tall.
    Vec2 ShakeOffset(int height) const;

    // World particles and the bloom, under the UI.
    void BuildWorld(DrawList& list, const WorldPass::View& view) const;
    // Edge glows and the banner, over the world, under the UI.
    void BuildUnderUi(DrawList& list, FontLibrary& fonts, float uiScale) const;
    // Particles over the UI, coins and the target's pop.
    void BuildOverUi(DrawList& list, const WorldPass::View& view) const;

    // What happened, for tests: flashes let through (started, coverage), in order.
    const List<Flash, 64>& FlashLog() const { return flashLog; }
    // Flashes asked for and refused (rate or Reduced motion).
    int FlashesRefused() const { return flashesRefused; }
    const List<Particle, MaxParticles>& Particles() const { return particles; }
    const List<Coin, MaxCoins>& Coins() const { return coins; }
    int CoinsArrived() const { return coinsArrived; }
    float Time() const { return time; }
    // The share of a width x height screen the edge glow covers.
    static float EdgeCoverage(int width, int height);
    static float EdgeThickness(int width, int height);

private:
    struct Glow {
        Rgba color;
        float age = 0.0f, life = 0.0f;
    };
    struct BloomState {
        Vec2 at;
        float radius = 0.0f;
        Rgba color;
        float age = 0.0f, life = 0.0f;
    };

    bool AdmitFlash(float coverage);
    float Random01();
    void AddParticle(const Particle& p);
    void DrawGlow(DrawList& list, int width, int height, Rgba color) const;
    void DrawParticles(DrawList& list, const WorldPass::View& view, bool overUi) const;

    List<Particle, MaxParticles> particles;
    List<Coin, MaxCoins> coins;
    List<Glow, 8> glows;
    List<BloomState, 4> blooms;
    List<Flash, 64> flashLog;
    std::uint32_t seed = 0x9E3779B9u;
    float time = 0.0f;
    float shakeStrength = 0.0f, shakeLeft = 0.0f, shakeLength = 0.0f;
    Vec2 shakeNow{};
    bool heartbeat = false;
    float heartbeatPhase = 0.0f;
    float heartbeatLevel = 0.0f;  // this beat's glow, 0 when it was refused
    Rgba heartbeatColor{};
    std::string banner;
    Rgba bannerText{}, bannerRibbon{};
    float bannerAge = 0.0f, bannerLife = 0.0f;
    Vec2 coinTarget{};
    float coinTargetSize = 0.0f;
    float popAge = 1e9f;
    int coinsArrived = 0;
    int flashesRefused = 0;
    bool reduced = false;
    bool overUiHidden = false;
    // The world's pixels last seen: a flash's share of the screen is known
    // only when a frame is built, and the bloom's radius needs it.
    mutable int lastWidth = 1280, lastHeight = 720;
    mutable float lastPixelsPerUnit = 58.0f;
};
