#include "platform/render/EffectsLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/image/Texture.h"
#include "platform/render/DrawList.h"
#include "platform/text/FontLibrary.h"

namespace {

// A heartbeat's period: slow, about 55 beats a minute, under the flash ration.
constexpr float HeartbeatPeriod = 1.1f;
constexpr float HeartbeatPeak = 0.42f;
constexpr float GlowPeak = 0.55f;
constexpr float PopTime = 0.22f;
// The edge glow's band, a share of the screen's shorter side, thinned on
// squarish screens so that the four bands never cover more than this.
constexpr float GlowBand = 0.075f;
constexpr float GlowCoverageCap = 0.24f;
constexpr float BloomCoverageCap = 0.24f;

Texture* MakeTexture(int w, int h, auto&& alphaAt) {
    auto* t = new Texture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, Rgba::White().WithAlpha(Clamp01(alphaAt(x, y))));
    // Bilinear and small: the texture packer puts them on the sprites' page.
    t->filterMode = FilterMode::Bilinear;
    t->Commit();
    return t;
}

// Shapes, white with their coverage as alpha, tinted per particle. Made once
// and never freed, like the draw list's white texel.
struct Shapes {
    Texture* dot;
    Texture* petal;
    Texture* ring;
    Texture* ramp;  // opaque at v = 0 fading to clear at v = 1
};

const Shapes& ShapeTextures() {
    static const Shapes shapes = [] {
        Shapes s{};
        s.dot = MakeTexture(32, 32, [](int x, int y) {
            float dx = (x + 0.5f) / 16.0f - 1.0f, dy = (y + 0.5f) / 16.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            return (1.0f - d) * 3.0f;
        });
        s.petal = MakeTexture(32, 16, [](int x, int y) {
            float dx = (x + 0.5f) / 16.0f - 1.0f, dy = (y + 0.5f) / 8.0f - 1.0f;
            // A leaf: an ellipse pinched at both tips.
            float d = std::sqrt(dx * dx + dy * dy / std::max(0.05f, 1.0f - dx * dx * 0.6f));
            return (1.0f - d) * 6.0f;
        });
        s.ring = MakeTexture(64, 64, [](int x, int y) {
            float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            return (0.09f - std::fabs(d - 0.88f)) * 14.0f;
        });
        s.ramp = MakeTexture(4, 64, [](int, int y) {
            float t = (y + 0.5f) / 64.0f;
            return (1.0f - t) * (1.0f - t);
        });
        return s;
    }();
    return shapes;
}

Texture* TextureOf(EffectsLayer::Shape shape) {
    const Shapes& s = ShapeTextures();
    switch (shape) {
        case EffectsLayer::Shape::Petal: return s.petal;
        case EffectsLayer::Shape::Ring: return s.ring;
        case EffectsLayer::Shape::Dot:
        case EffectsLayer::Shape::Spark: return s.dot;
    }
    return s.dot;
}

// A w x h quad centred on c, turned by `angle`.
void AddTurned(DrawList& list, Texture* tex, Vec2 c, float w, float h, float angle, Rgba color) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    const Vec2 ax{cs * w * 0.5f, sn * w * 0.5f}, ay{-sn * h * 0.5f, cs * h * 0.5f};
    const Vec2 corners[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    list.AddQuad(tex, corners, {}, color);
}

float Ease(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

float EffectsLayer::Random01() {
    // xorshift32: the layer's own dice, never the game's.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
}

void EffectsLayer::AddParticle(const Particle& p) { particles.Add(p); }

void EffectsLayer::Spray(const Burst& b, Vec2 at, Vec2 direction) {
    const int n = reduced ? std::min(b.reducedCount, b.count) : b.count;
    const float base = std::atan2(direction.y, direction.x);
    for (int i = 0; i < n; ++i) {
        Particle p;
        // Spread evenly with a little jitter, so a small puff still reads as round.
        const float a = base + b.spread * ((static_cast<float>(i) + Random01()) / static_cast<float>(n) - 0.5f);
        const Vec2 dir{std::cos(a), std::sin(a)};
        const float speed = Lerp(b.speedMin, b.speedMax, Random01());
        p.pos = at + dir * b.startRadius;
        p.vel = dir * speed;
        p.life = Lerp(b.lifeMin, b.lifeMax, Random01());
        p.size0 = b.sizeStart * Lerp(0.8f, 1.2f, Random01());
        p.size1 = b.sizeEnd;
        p.drag = b.drag;
        p.gravity = b.gravity;
        p.angle = b.shape == Shape::Spark ? a : Random01() * 2.0f * Pi;
        p.spin = b.spin ? (Random01() - 0.5f) * 10.0f : 0.0f;
        p.color = b.colors[std::clamp(i % std::max(b.colorCount, 1), 0, 2)];
        p.shape = b.shape;
        p.overUi = b.overUi;
        AddParticle(p);
    }
}

void EffectsLayer::SendCoins(Vec2 from, int count) {
    if (reduced) count = std::min(count, 1);
    for (int i = 0; i < count; ++i) {
        Coin c;
        c.from = from;
        c.delay = 0.06f * static_cast<float>(i);
        c.duration = 0.55f + 0.1f * Random01();
        c.arc = (Random01() - 0.5f) * 0.5f;
        if (!coins.Add(c)) break;
    }
}

void EffectsLayer::Shake(float strength, float seconds) {
    if (reduced || !(seconds > 0.0f)) return;
    // A stronger shake takes over; a weak one never cuts a strong one short.
    const float now = shakeLength > 0.0f ? shakeStrength * shakeLeft / shakeLength : 0.0f;
    if (now >= strength) return;
    shakeStrength = strength;
    shakeLeft = shakeLength = seconds;
}

bool EffectsLayer::AdmitFlash(float coverage) {
    if (reduced || coverage > MaxFlashCoverage) {
        ++flashesRefused;
        return false;
    }
    int recent = 0;
    for (const Flash& f : flashLog) recent += time - f.started < 1.0f;
    if (recent >= MaxFlashesPerSecond) {
        ++flashesRefused;
        return false;
    }
    // The log is for tests and the ration; the last few seconds of it are plenty.
    if (flashLog.size() == 64) flashLog.DropFirst(32);
    flashLog.Add({time, coverage});
    return true;
}

float EffectsLayer::EdgeThickness(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    float t = GlowBand * std::min(w, h);
    while ((1.0f - (1.0f - 2.0f * t / w) * (1.0f - 2.0f * t / h)) > GlowCoverageCap) t *= 0.95f;
    return t;
}

float EffectsLayer::EdgeCoverage(int width, int height) {
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    const float t = EdgeThickness(width, height);
    return 1.0f - (1.0f - 2.0f * t / w) * (1.0f - 2.0f * t / h);
}

bool EffectsLayer::EdgeGlow(Rgba color, float seconds) {
    if (!AdmitFlash(EdgeCoverage(lastWidth, lastHeight))) return false;
    glows.Add({color, 0.0f, seconds});
    return true;
}

void EffectsLayer::SetHeartbeat(bool on, Rgba color) {
    heartbeatColor = color;
    if (on == heartbeat) return;
    heartbeat = on;
    // The first beat comes at once, then one a period.
    heartbeatPhase = HeartbeatPeriod;
    heartbeatLevel = 0.0f;
}

bool EffectsLayer::Bloom(Vec2 at, float radiusWorld, Rgba color, float seconds) {
    const float screen = static_cast<float>(lastWidth) * static_cast<float>(lastHeight);
    const float r = radiusWorld * lastPixelsPerUnit;
    // Counted as its whole square, drawn no bigger than its share (BuildWorld caps it).
    const float coverage = std::min(4.0f * r * r / screen, BloomCoverageCap);
    if (!AdmitFlash(coverage)) return false;
    blooms.Add({at, radiusWorld, color, 0.0f, seconds});
    return true;
}

void EffectsLayer::ShowBanner(const std::string& text, Rgba textColor, Rgba ribbonColor, float seconds) {
    if (reduced) return;
    banner = text;
    bannerText = textColor;
    bannerRibbon = ribbonColor;
    bannerAge = 0.0f;
    bannerLife = seconds;
}

void EffectsLayer::Step(float dt) {
    if (!(dt > 0.0f)) return;
    time += dt;
    for (Particle& p : particles) {
        p.age += dt;
        p.vel *= std::max(0.0f, 1.0f - p.drag * dt);
        p.vel.y -= p.gravity * dt;
        p.pos += p.vel * dt;
        p.angle += p.spin * dt;
    }
    particles.DropIf([](const Particle& p) { return p.age >= p.life; });

    for (Coin& c : coins) c.age += dt;
    const std::size_t landed = coins.DropIf([](const Coin& c) { return c.age >= c.delay + c.duration; });
    if (landed > 0) {
        coinsArrived += static_cast<int>(landed);
        popAge = 0.0f;
    } else {
        popAge += dt;
    }

    for (Glow& g : glows) g.age += dt;
    glows.DropIf([](const Glow& g) { return g.age >= g.life; });
    for (BloomState& b : blooms) b.age += dt;
    blooms.DropIf([](const BloomState& b) { return b.age >= b.life; });

    if (heartbeat) {
        heartbeatPhase += dt;
        if (heartbeatPhase >= HeartbeatPeriod) {
            heartbeatPhase = std::fmod(heartbeatPhase, HeartbeatPeriod);
            heartbeatLevel = AdmitFlash(EdgeCoverage(lastWidth, lastHeight)) ? HeartbeatPeak : 0.0f;
        }
    }
    if (bannerLife > 0.0f) {
        bannerAge += dt;
        if (bannerAge >= bannerLife) bannerLife = 0.0f;
    }

    if (shakeLeft > 0.0f && !reduced) {
        shakeLeft = std::max(0.0f, shakeLeft - dt);
        const float k = shakeStrength * (shakeLeft / shakeLength);
        shakeNow = {(Random01() * 2.0f - 1.0f) * k, (Random01() * 2.0f - 1.0f) * k};
        if (shakeLeft <= 0.0f) shakeNow = {};
    } else {
        shakeLeft = 0.0f;
        shakeNow = {};
    }
}

void EffectsLayer::Clear() {
    particles.clear();
    coins.clear();
    glows.clear();
    blooms.clear();
    shakeLeft = 0.0f;
    shakeNow = {};
    bannerLife = 0.0f;
    popAge = 1e9f;
    heartbeat = false;
}

bool EffectsLayer::Animating() const {
    return !particles.empty() || !coins.empty() || !glows.empty() || !blooms.empty() || shakeLeft > 0.0f ||
           bannerLife > 0.0f || popAge < PopTime || (heartbeat && !reduced);
}

Vec2 EffectsLayer::ShakeOffset(int height) const {
    if (reduced) return {};
    const float h = static_cast<float>(std::max(height, 1));
    // Whole pixels: a shaken sprite stays as crisp as a still one.
    return {std::round(shakeNow.x * h), std::round(shakeNow.y * h)};
}

void EffectsLayer::BuildWorld(DrawList& list, const WorldPass::View& view) const {
    lastWidth = list.TargetWidth();
    lastHeight = list.TargetHeight();
    lastPixelsPerUnit = view.pixelsPerUnit;
    const Vec2 shake = ShakeOffset(list.TargetHeight());
    const float ppu = view.pixelsPerUnit;
    for (const BloomState& b : blooms) {
        const float t = b.age / b.life;
        const float maxR = 0.5f * std::sqrt(BloomCoverageCap * static_cast<float>(lastWidth) * static_cast<float>(lastHeight));
        // Swells fast, then fades; a disc of soft light, never past its share.
        const float r = std::min(b.radius * ppu * (0.5f + 0.5f * std::sqrt(t)), maxR);
        const Vec2 c = view.ToScreen(Vec3{b.at}) + shake;
        AddTurned(list, ShapeTextures().dot, c, r * 2.0f, r * 2.0f, 0.0f, b.color.WithAlpha(b.color.a * (1.0f - t)));
    }
    DrawParticles(list, view, false);
}

void EffectsLayer::DrawParticles(DrawList& list, const WorldPass::View& view, bool overUi) const {
    // Over the UI nothing shakes: the UI does not.
    const Vec2 shake = overUi ? Vec2{} : ShakeOffset(list.TargetHeight());
    const float ppu = view.pixelsPerUnit;
    // One group: the shapes share the sprites' page, so the draw list orders
    // the lot as one box instead of weighing every particle against the frame.
    list.BeginGroup();
    for (const Particle& p : particles) {
        if (p.overUi != overUi) continue;
        const float t = p.age / p.life;
        const float size = Lerp(p.size0, p.size1, t) * ppu;
        if (size < 0.5f) continue;
        const Vec2 c = view.ToScreen(Vec3{p.pos}) + shake;
        const Rgba color = p.color.WithAlpha(p.color.a * (t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f));
        if (p.shape == Shape::Spark) {
            // A streak along its flight, stretched by its speed.
            const float len = size * (1.5f + std::min(p.vel.Magnitude() * 0.25f, 2.5f));
            AddTurned(list, TextureOf(p.shape), c, len, size * 0.45f, std::atan2(p.vel.y, p.vel.x), color);
        } else if (p.shape == Shape::Ring) {
            AddTurned(list, TextureOf(p.shape), c, size, size, 0.0f, color);
        } else {
            AddTurned(list, TextureOf(p.shape), c, size, p.shape == Shape::Petal ? size * 0.5f : size, p.angle, color);
        }
    }
    list.EndGroup();
}

void EffectsLayer::DrawGlow(DrawList& list, int width, int height, Rgba color) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float t = EdgeThickness(width, height);
    Texture* ramp = ShapeTextures().ramp;
    list.BeginGroup();
    // Four bands that do not overlap: top and bottom full width, the sides between.
    // The ramp runs from the screen's edge (v = 0) inwards.
    list.AddRect(ramp, 0.0f, 0.0f, w, t, {0.0f, 0.0f, 1.0f, 1.0f}, color);
    list.AddRect(ramp, 0.0f, h - t, w, h, {0.0f, 1.0f, 1.0f, 0.0f}, color);
    // Sideways the ramp is turned (the corners start on the screen's edge), so its v runs along x.
    const Vec2 left[4] = {{0.0f, h - t}, {0.0f, t}, {t, t}, {t, h - t}};
    const Vec2 right[4] = {{w, t}, {w, h - t}, {w - t, h - t}, {w - t, t}};
    list.AddQuad(ramp, left, {0.0f, 0.0f, 1.0f, 1.0f}, color);
    list.AddQuad(ramp, right, {0.0f, 0.0f, 1.0f, 1.0f}, color);
    list.EndGroup();
}

void EffectsLayer::BuildUnderUi(DrawList& list, FontLibrary& fonts, float uiScale) const {
    const int width = list.TargetWidth(), height = list.TargetHeight();
    float glow = 0.0f;
    Rgba color{};
    for (const Glow& g : glows) {
        const float t = g.age / g.life;
        // A quick rise and a longer fall.
        const float level = GlowPeak * (t < 0.15f ? t / 0.15f : 1.0f - (t - 0.15f) / 0.85f);
        if (level > glow) {
            glow = level;
            color = g.color;
        }
    }
    if (heartbeat && !reduced && heartbeatLevel > 0.0f) {
        const float t = heartbeatPhase / HeartbeatPeriod;
        const float level = heartbeatLevel * (t < 0.12f ? t / 0.12f : std::max(0.0f, 1.0f - (t - 0.12f) / 0.5f));
        if (level > glow) {
            glow = level;
            color = heartbeatColor;
        }
    }
    if (glow > 0.004f) DrawGlow(list, width, height, color.WithAlpha(glow));

    if (bannerLife > 0.0f && !banner.empty()) {
        const float t = bannerAge;
        const float in = Clamp01(t / 0.2f), out = Clamp01((bannerLife - t) / 0.35f);
        const float alpha = Ease(std::min(in, out));
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float scale = uiScale > 0.0f ? uiScale : h / 1080.0f;
        // A ribbon that slides in from the left.
        // Low on the screen, clear of the boss coming in at the top and of the hero.
        const float ribbonH = 120.0f * scale, cy = h * 0.24f;
        const float slide = (1.0f - Ease(in)) * -w * 0.25f;
        list.AddRect(DrawList::White(), 0.0f, cy - ribbonH * 0.5f, w, cy + ribbonH * 0.5f, {},
                     bannerRibbon.WithAlpha(bannerRibbon.a * alpha));
        TextSettings settings;
        settings.pixelSize = ClampPixelSize(static_cast<int>(std::lround(72.0f * scale)));
        settings.style = FontStyle::Bold;
        settings.horizontalOverflow = HorizontalOverflow::Overflow;
        settings.verticalOverflow = VerticalOverflow::Overflow;
        settings.alignment = TextAnchor::MiddleCenter;
        settings.boxSize = fonts.Measure(banner, settings).size;
        TextLayout layout = fonts.Layout(banner, settings);
        const Vec2 at{std::round(w * 0.5f - settings.boxSize.x * 0.5f + slide),
                      std::round(cy - settings.boxSize.y * 0.5f)};
        const auto& pages = fonts.Atlas().Pages();
        list.BeginGroup();
        for (const GlyphQuad& q : layout.glyphs) {
            if (q.page < 0 || q.page >= static_cast<int>(pages.size())) continue;
            list.AddRect(pages[static_cast<std::size_t>(q.page)].get(), at.x + q.x0, at.y + q.y0, at.x + q.x1,
                         at.y + q.y1, {q.u0, q.v0, q.u1, q.v1}, bannerText.WithAlpha(bannerText.a * alpha));
        }
        list.EndGroup();
    }
}

void EffectsLayer::BuildOverUi(DrawList& list, const WorldPass::View& view) const {
    if (overUiHidden) return;
    const Shapes& shapes = ShapeTextures();
    const float size = std::max(coinTargetSize, 8.0f);
    list.BeginGroup();
    for (const Coin& c : coins) {
        if (c.age < c.delay) continue;
        const float t = Ease(Clamp01((c.age - c.delay) / c.duration));
        const Vec2 from = view.ToScreen(Vec3{c.from});
        const Vec2 d = coinTarget - from;
        const Vec2 side{-d.y, d.x};
        // A bow to one side that is gone on arrival; shrinking to the counter's size.
        const Vec2 p = from + d * t + side * (c.arc * 4.0f * t * (1.0f - t));
        const float s = Lerp(size * 1.25f, size * 0.7f, t);
        AddTurned(list, shapes.dot, p, s, s, 0.0f, Rgba{0.55f, 0.38f, 0.05f, 1.0f});
        AddTurned(list, shapes.dot, p + Vec2{-s * 0.06f, s * 0.06f}, s * 0.8f, s * 0.8f, 0.0f,
                  Rgba{1.0f, 0.85f, 0.25f, 1.0f});
        AddTurned(list, shapes.dot, p + Vec2{-s * 0.16f, s * 0.16f}, s * 0.3f, s * 0.3f, 0.0f,
                  Rgba{1.0f, 0.97f, 0.88f, 0.9f});
    }
    if (popAge < PopTime) {
        // The counter pops: a ring that swells round it and fades.
        const float t = popAge / PopTime;
        const float s = size * (1.6f + 1.6f * t);
        AddTurned(list, shapes.ring, coinTarget, s, s, 0.0f, Rgba{1.0f, 0.85f, 0.25f, 1.0f - t});
    }
    list.EndGroup();
    DrawParticles(list, view, true);
}
