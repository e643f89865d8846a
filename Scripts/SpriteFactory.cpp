#include "Scripts/SpriteFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Scripts/SeededRandom.h"

namespace {

// Two colours closer than this (sum of squared channel differences) count as
// the same, so a circle asked for with rim == fill gets no rim band.
constexpr float SameColourSqrEpsilon = 1e-5f * 1e-5f;
// The rim band is the outer 14 % of a circle's radius.
constexpr float RimStart = 0.86f;

constexpr int FloorSize = 256;
constexpr int FloorCheck = 128;
constexpr float FloorPixelsPerUnit = 64.0f;
constexpr int FloorSeed = 12345;
constexpr int FloorSpeckles = 260;
constexpr float FloorSpeckleLighten = 0.1f;

constexpr float RoundedRectPixelsPerUnit = 64.0f;
constexpr int SolidSize = 8;

// The leaf colour of both sprouts.
constexpr Rgba SproutLeaf{0.35f, 0.78f, 0.35f, 1.0f};

struct CacheState {
    std::unordered_map<std::string, SpritePtr> sprites;
    std::size_t paints = 0;
};

CacheState& State() {
    // Built on first use so a request from another static initialiser is safe.
    static CacheState state;
    return state;
}

bool SameColour(Rgba a, Rgba b) {
    float dr = a.r - b.r;
    float dg = a.g - b.g;
    float db = a.b - b.b;
    float da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < SameColourSqrEpsilon;
}

// Sine and cosine are taken in double and rounded to float, so the painted
// pixels do not depend on the float libm of the device.
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

std::shared_ptr<Texture> NewTexture(int w, int h) { return std::make_shared<Texture>(w, h); }

// A colour as the four bytes the texture stores for it. The painters convert
// each colour once and write bytes, instead of rounding four floats per pixel:
// the bytes are exactly what SetPixel would store.
struct Packed {
    std::uint8_t rgba[4];
};

Packed Pack(Rgba c) { return {{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}}; }

// Both run for every pixel painted: inlined even where the build optimises
// for size (as calls they were a good part of painting the game's pictures).
[[gnu::always_inline]] inline std::uint8_t* PixelAt(Texture& tex, int x, int y) {
    return tex.MutableData() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.Width()) + x) * 4u;
}

[[gnu::always_inline]] inline void Put(std::uint8_t* p, const Packed& c) { std::memcpy(p, c.rgba, 4); }

void AppendInt(std::string& s, int v) { s += std::to_string(v); }

// The rows or columns [first, last] of a scan box from lo to hi, clipped to
// 0..size-1. False when nothing of it lies inside; a NaN bound paints nothing
// and a huge one is clipped before any conversion to int.
bool ScanRange(float lo, float hi, int size, int& first, int& last) {
    const float start = std::floor(lo);
    const float end = std::ceil(hi);
    if (!(start <= end)) return false;
    first = start <= 0.0f ? 0 : (start >= static_cast<float>(size) ? size : static_cast<int>(start));
    last = end < 0.0f ? -1 : (end >= static_cast<float>(size - 1) ? size - 1 : static_cast<int>(end));
    return first <= last;
}

}  // namespace

void SpriteFactory::WriteKeyText(Rgba c, char* out) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    const float channels[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        // nearbyint rounds halves to even; NaN and overflow are clamped after.
        float v = std::nearbyint(channels[i] * 255.0f);
        int byte = 0;
        if (v >= 255.0f) byte = 255;
        else if (v > 0.0f) byte = static_cast<int>(v);
        out[2 * i] = Hex[byte >> 4];
        out[2 * i + 1] = Hex[byte & 0xF];
    }
}

std::string SpriteFactory::KeyText(Rgba c) {
    std::string s(8, '0');
    WriteKeyText(c, s.data());
    return s;
}

SpritePtr SpriteFactory::Cached(const std::string& key, const std::function<SpritePtr()>& make) {
    auto& sprites = State().sprites;
    auto it = sprites.find(key);
    if (it != sprites.end() && IsPresent(it->second)) return it->second;
    SpritePtr made = make();
    ++State().paints;
    if (it != sprites.end()) it->second = made;
    else sprites.emplace(key, made);
    return made;
}

std::string SpriteFactory::KeyOf(const Sprite* sprite) {
    if (!sprite) return {};
    for (const auto& [key, held] : State().sprites)
        if (held.get() == sprite) return key;
    return {};
}

SpritePtr SpriteFactory::MakeSprite(std::shared_ptr<Texture> tex, float pixelsPerUnit) {
    tex->filterMode = FilterMode::Bilinear;
    tex->wrapMode = WrapMode::Clamp;
    PixelRect rect{0.0f, 0.0f, static_cast<float>(tex->Width()), static_cast<float>(tex->Height())};
    return std::make_shared<Sprite>(std::move(tex), rect, Vec2{0.5f, 0.5f}, pixelsPerUnit);
}

void SpriteFactory::Clear(Texture& tex) {
    std::uint8_t* p = tex.MutableData();
    std::fill(p, p + tex.ByteSize(), std::uint8_t{0});
}

void SpriteFactory::DrawCircle(Texture& tex, Vec2 center, float r, Rgba fill, Rgba rim) {
    const bool useRim = !SameColour(fill, rim);
    int x0, x1, y0, y1;
    if (!ScanRange(center.x - r - 1.0f, center.x + r + 1.0f, tex.Width(), x0, x1)) return;
    if (!ScanRange(center.y - r - 1.0f, center.y + r + 1.0f, tex.Height(), y0, y1)) return;
    const float rimFrom = RimStart * r;
    const Packed fillBytes = Pack(fill);
    const Packed rimBytes = Pack(rim);
    const bool fillOpaque = fill.a >= 1.0f;
    const bool rimOpaque = rim.a >= 1.0f;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = static_cast<float>(x) - center.x;
            float dy = static_cast<float>(y) - center.y;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            const bool inRim = useRim && d > rimFrom;
            std::uint8_t* p = PixelAt(tex, x, y);
            // A translucent colour never covers an opaque pixel (stored alpha
            // 255 reads back as exactly 1).
            if ((inRim ? rimOpaque : fillOpaque) || p[3] < 255) Put(p, inRim ? rimBytes : fillBytes);
        }
    }
}

void SpriteFactory::DrawEllipse(Texture& tex, Vec2 center, float rx, float ry, float rot, Rgba fill) {
    const float e = std::max(rx, ry) + 1.0f;
    int x0, x1, y0, y1;
    if (!ScanRange(center.x - e, center.x + e, tex.Width(), x0, x1)) return;
    if (!ScanRange(center.y - e, center.y + e, tex.Height(), y0, y1)) return;
    const float c = Cos(rot);
    const float s = Sin(rot);
    const float rx2 = rx * rx;
    const float ry2 = ry * ry;
    const Packed fillBytes = Pack(fill);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = static_cast<float>(x) - center.x;
            float dy = static_cast<float>(y) - center.y;
            float u = dx * c + dy * s;
            float v = dy * c - dx * s;
            if ((u * u) / rx2 + (v * v) / ry2 <= 1.0f) Put(PixelAt(tex, x, y), fillBytes);
        }
    }
}

SpritePtr SpriteFactory::Blob(Rgba body, Rgba rim, int size) {
    std::string key = "blob_";
    key += KeyText(body);
    key += '_';
    AppendInt(key, size);
    return Cached(key, [size, body, rim] {
        auto tex = NewTexture(size, size);
        const float c = static_cast<float>(size) * 0.5f;
        const float r = static_cast<float>(size) * 0.46f;
        const float hx = c - 0.35f * r;
        const float hy = c + 0.38f * r;
        const Rgba shine = TowardsWhite(body, 0.55f);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                float dx = static_cast<float>(x) - c;
                float dy = static_cast<float>(y) - c;
                float d = std::sqrt(dx * dx + dy * dy);
                Rgba col = Rgba::Clear();
                if (d <= r) {
                    float sx = static_cast<float>(x) - hx;
                    float sy = static_cast<float>(y) - hy;
                    if (std::sqrt(sx * sx + sy * sy) < 0.2f * r) col = shine;
                    else col = d > 0.82f * r ? rim : body;
                }
                tex->SetPixel(x, y, col);
            }
        }
        tex->Commit();
        // A size of 0 or less (never asked for by the game) still gives a finite scale.
        return MakeSprite(tex, static_cast<float>(std::max(size, 1)));
    });
}

SpritePtr SpriteFactory::RoundedRect(Rgba fill, int w, int h, float corner) {
    std::string key = "rr_";
    key += KeyText(fill);
    key += '_';
    AppendInt(key, w);
    key += 'x';
    AppendInt(key, h);
    return Cached(key, [w, h, corner, fill] {
        auto tex = NewTexture(w, h);
        const float r = corner * static_cast<float>(std::min(w, h));
        const float right = static_cast<float>(w - 1);
        const float top = static_cast<float>(h - 1);
        const Packed fillBytes = Pack(fill);
        const Packed clear = Pack(Rgba::Clear());
        // A column's share of the distance is the same in every row, and the
        // rows between the corners are all alike: the first of them is copied
        // into the others (a panel is mostly such rows).
        std::vector<float> dxSquared(static_cast<std::size_t>(std::max(w, 0)));
        for (int x = 0; x < w; ++x) {
            float fx = static_cast<float>(x);
            float dx = std::max({r - fx, fx - right + r, 0.0f});
            dxSquared[static_cast<std::size_t>(x)] = dx * dx;
        }
        const std::uint8_t* middleRow = nullptr;
        for (int y = 0; y < h; ++y) {
            float fy = static_cast<float>(y);
            float dy = std::max({r - fy, fy - top + r, 0.0f});
            std::uint8_t* row = PixelAt(*tex, 0, y);
            if (dy == 0.0f && middleRow != nullptr) {
                std::memcpy(row, middleRow, static_cast<std::size_t>(w) * 4u);
                continue;
            }
            const float dySquared = dy * dy;
            for (int x = 0; x < w; ++x) {
                const float d = std::sqrt(dxSquared[static_cast<std::size_t>(x)] + dySquared);
                Put(row + 4 * x, d <= r ? fillBytes : clear);
            }
            if (dy == 0.0f) middleRow = row;
        }
        tex->Commit();
        return MakeSprite(tex, RoundedRectPixelsPerUnit);
    });
}

SpritePtr SpriteFactory::Solid(Rgba fill) {
    std::string key = "solid_";
    key += KeyText(fill);
    return Cached(key, [fill] {
        auto tex = NewTexture(SolidSize, SolidSize);
        for (int y = 0; y < SolidSize; ++y)
            for (int x = 0; x < SolidSize; ++x) tex->SetPixel(x, y, fill);
        tex->Commit();
        return MakeSprite(tex, static_cast<float>(SolidSize));
    });
}

SpritePtr SpriteFactory::PlayerSprite() {
    return Cached("player", [] {
        auto tex = NewTexture(128, 128);
        Clear(*tex);
        const Rgba bodyRim{0.18f, 0.52f, 0.22f, 1.0f};
        DrawCircle(*tex, {64, 52}, 34, LeafGreen, bodyRim);
        DrawCircle(*tex, {64, 92}, 6, LeafGreen, LeafGreen);
        DrawEllipse(*tex, {50, 102}, 16, 8, -0.6f, SproutLeaf);
        DrawEllipse(*tex, {78, 102}, 16, 8, 0.6f, SproutLeaf);
        DrawCircle(*tex, {52, 56}, 5, InkDark, InkDark);
        DrawCircle(*tex, {76, 56}, 5, InkDark, InkDark);
        DrawEllipse(*tex, {64, 42}, 10, 5, 0.0f, InkDark);
        DrawCircle(*tex, {44, 44}, 6, PetalPink, PetalPink);
        DrawCircle(*tex, {84, 44}, 6, PetalPink, PetalPink);
        tex->Commit();
        return MakeSprite(tex, 128);
    });
}

SpritePtr SpriteFactory::HelperSprite() {
    return Cached("helper", [] {
        auto tex = NewTexture(96, 96);
        Clear(*tex);
        DrawCircle(*tex, {48, 40}, 24, {0.55f, 0.85f, 0.45f, 1.0f}, LeafGreen);
        DrawEllipse(*tex, {38, 70}, 12, 6, -0.6f, SproutLeaf);
        DrawEllipse(*tex, {58, 70}, 12, 6, 0.6f, SproutLeaf);
        DrawCircle(*tex, {40, 44}, 4, InkDark, InkDark);
        DrawCircle(*tex, {56, 44}, 4, InkDark, InkDark);
        tex->Commit();
        return MakeSprite(tex, 96);
    });
}

SpritePtr SpriteFactory::WeedSprite() {
    return Cached("weed", [] {
        auto tex = NewTexture(128, 128);
        Clear(*tex);
        // Eight leaves at 45 degree steps, each pointing away from the head.
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(i) * 0.125f * Pi * 2.0f;
            DrawEllipse(*tex, {64.0f + 30.0f * Cos(a), 58.0f + 30.0f * Sin(a)}, 22, 9, a, WeedPurple);
        }
        DrawCircle(*tex, {64, 58}, 30, {0.52f, 0.36f, 0.75f, 1.0f}, {0.42f, 0.28f, 0.62f, 1.0f});
        DrawCircle(*tex, {52, 62}, 5, InkDark, InkDark);
        DrawCircle(*tex, {76, 62}, 5, InkDark, InkDark);
        DrawEllipse(*tex, {64, 44}, 11, 4, 0.0f, InkDark);
        tex->Commit();
        return MakeSprite(tex, 128);
    });
}

SpritePtr SpriteFactory::SpitterSprite() {
    return Cached("spitter", [] {
        auto tex = NewTexture(128, 128);
        Clear(*tex);
        for (int i = 0; i < 6; ++i) {
            float a = (static_cast<float>(i) / 6.0f) * Pi * 2.0f + 0.3f;
            DrawEllipse(*tex, {64.0f + 32.0f * Cos(a), 62.0f + 32.0f * Sin(a)}, 18, 11, a, PetalPink);
        }
        DrawCircle(*tex, {64, 62}, 28, SunYellow, {0.9f, 0.72f, 0.15f, 1.0f});
        DrawCircle(*tex, {53, 66}, 5, InkDark, InkDark);
        DrawCircle(*tex, {75, 66}, 5, InkDark, InkDark);
        DrawCircle(*tex, {64, 48}, 9, {0.55f, 0.25f, 0.15f, 1.0f}, {0.55f, 0.25f, 0.15f, 1.0f});
        tex->Commit();
        return MakeSprite(tex, 128);
    });
}

SpritePtr SpriteFactory::BeetleSprite() {
    return Cached("beetle", [] {
        auto tex = NewTexture(128, 128);
        Clear(*tex);
        // Seven legs fanned from -0.4 to 2.3 radians; the shell covers their roots.
        for (int i = 0; i < 7; ++i) {
            float a = static_cast<float>(i) * 0.45f - 0.4f;
            DrawEllipse(*tex, {64.0f + 38.0f * Cos(a), 60.0f + 38.0f * Sin(a)}, 16, 6, a, SeedBrown);
        }
        DrawEllipse(*tex, {64, 58}, 38, 34, 0.0f, {0.75f, 0.25f, 0.22f, 1.0f});
        const Rgba head{0.7f, 0.28f, 0.24f, 1.0f};
        DrawCircle(*tex, {64, 92}, 16, head, head);
        DrawCircle(*tex, {58, 96}, 4, InkDark, InkDark);
        DrawCircle(*tex, {70, 96}, 4, InkDark, InkDark);
        tex->Commit();
        return MakeSprite(tex, 128);
    });
}

SpritePtr SpriteFactory::BossSprite() {
    return Cached("boss", [] {
        auto tex = NewTexture(192, 192);
        Clear(*tex);
        DrawEllipse(*tex, {96, 62}, 34, 44, 0.0f, Cream);
        DrawEllipse(*tex, {96, 128}, 78, 46, 0.0f, ShroomRed);
        // The darker cap top sits higher, leaving a ShroomRed band under the cap.
        DrawEllipse(*tex, {96, 140}, 78, 40, 0.0f, {0.85f, 0.32f, 0.28f, 1.0f});
        DrawCircle(*tex, {58, 138}, 13, Cream, Cream);
        DrawCircle(*tex, {128, 148}, 10, Cream, Cream);
        DrawCircle(*tex, {96, 122}, 8, Cream, Cream);
        DrawCircle(*tex, {80, 70}, 7, InkDark, InkDark);
        DrawCircle(*tex, {112, 70}, 7, InkDark, InkDark);
        DrawEllipse(*tex, {96, 48}, 16, 6, 0.0f, InkDark);
        DrawEllipse(*tex, {96, 178}, 26, 10, 0.0f, SunYellow);
        tex->Commit();
        return MakeSprite(tex, 192);
    });
}

SpritePtr SpriteFactory::SeedSprite(Rgba tint) {
    // Asked for at every shot: the key is built in place ("seed_" + 8 digits
    // fits the string's inline buffer, so no allocation).
    std::string key = "seed_";
    key.resize(key.size() + 8);
    WriteKeyText(tint, key.data() + 5);
    return Cached(key, [tint] {
        auto tex = NewTexture(48, 48);
        Clear(*tex);
        DrawEllipse(*tex, {24, 24}, 11, 15, 0.6f, tint);
        DrawEllipse(*tex, {21, 29}, 4, 6, 0.6f, TowardsWhite(tint, 0.5f));
        tex->Commit();
        return MakeSprite(tex, 48);
    });
}

SpritePtr SpriteFactory::PetalSprite() {
    return Cached("petal", [] {
        auto tex = NewTexture(48, 48);
        Clear(*tex);
        DrawEllipse(*tex, {24, 24}, 15, 9, 0.7f, PetalPink);
        DrawEllipse(*tex, {24, 24}, 9, 5, 0.7f, TowardsWhite(PetalPink, 0.35f));
        tex->Commit();
        return MakeSprite(tex, 48);
    });
}

SpritePtr SpriteFactory::FlowerDeco(Rgba petal) {
    std::string key = "deco_";
    key += KeyText(petal);
    return Cached(key, [petal] {
        auto tex = NewTexture(64, 64);
        Clear(*tex);
        for (int i = 0; i < 5; ++i) {
            float a = (static_cast<float>(i) / 5.0f) * Pi * 2.0f;
            DrawCircle(*tex, {32.0f + 11.0f * Cos(a), 32.0f + 11.0f * Sin(a)}, 9, petal, petal);
        }
        DrawCircle(*tex, {32, 32}, 8, SunYellow, SunYellow);
        tex->Commit();
        return MakeSprite(tex, 64);
    });
}

SpritePtr SpriteFactory::FloorSprite() {
    return Cached("floor", [] {
        auto tex = NewTexture(FloorSize, FloorSize);
        const Packed light = Pack(GrassGreen);
        const Packed dark = Pack(GrassDark);
        for (int y = 0; y < FloorSize; ++y)
            for (int x = 0; x < FloorSize; ++x)
                Put(PixelAt(*tex, x, y), ((x / FloorCheck + y / FloorCheck) % 2 == 0) ? light : dark);
        // A fixed seed: the speckles land on the same pixels on every run.
        SeededRandom rng(FloorSeed);
        for (int i = 0; i < FloorSpeckles; ++i) {
            int x = rng.Next(FloorSize);
            int y = rng.Next(FloorSize);
            tex->SetPixel(x, y, TowardsWhite(tex->GetPixel(x, y), FloorSpeckleLighten));
        }
        tex->Commit();
        tex->wrapMode = WrapMode::Repeat;
        PixelRect rect{0.0f, 0.0f, static_cast<float>(FloorSize), static_cast<float>(FloorSize)};
        return std::make_shared<Sprite>(tex, rect, Vec2{0.5f, 0.5f}, FloorPixelsPerUnit);
    });
}

void SpriteFactory::ResetCacheForTests() {
    State().sprites.clear();
    State().paints = 0;
}

std::size_t SpriteFactory::PaintCount() { return State().paints; }

std::size_t SpriteFactory::CacheSize() { return State().sprites.size(); }
