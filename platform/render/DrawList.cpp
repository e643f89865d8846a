#include "platform/render/DrawList.h"

#include <algorithm>

#include "platform/image/Texture.h"
#include "platform/render/TexturePacker.h"

namespace {

// The UVs at an upright quad's left, bottom, right and top edges (a mirrored
// picture gives u0 > u1).
UvRect UvOfBox(const Vec2 (&corners)[4], UvRect uv) {
    const bool xForward = corners[0].x <= corners[1].x;
    const bool yForward = corners[0].y <= corners[3].y;
    return {xForward ? uv.u0 : uv.u1, yForward ? uv.v0 : uv.v1, xForward ? uv.u1 : uv.u0, yForward ? uv.v1 : uv.v0};
}

}  // namespace

Texture* DrawList::White() {
    static Texture* white = [] {
        auto* t = new Texture(1, 1);
        t->SetPixel(0, 0, Rgba::White());
        // One texel looks the same under any filter; bilinear, like the
        // game's sprites, lets the packer put it on their page instead of
        // opening a page of its own for nearest-filtered pictures.
        t->filterMode = FilterMode::Bilinear;
        t->Commit();
        return t;
    }();
    return white;
}

void DrawList::Reset(int width, int height, Rgba clear, TexturePacker* texturePacker) {
    added.clear();
    occluders.clear();
    elements.clear();
    vertices.clear();
    batches.clear();
    rankedTextures.clear();
    packer = texturePacker;
    targetWidth = width;
    targetHeight = height;
    clearColor = clear;
    grouping = false;
    groupOpen = false;
    finished = false;
}

void DrawList::AddQuad(Texture* texture, const Vec2 (&corners)[4], UvRect uv, Rgba color) {
    if (texture == nullptr) return;
    finished = false;
    float a = Clamp01(color.a);
    float x0 = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float x1 = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float y0 = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    float y1 = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    // Only an upright rectangle covers its whole box; the texels are judged
    // before the packer moves them, since its padding repeats their edges.
    const bool upright = corners[0].y == corners[1].y && corners[1].x == corners[2].x &&
                         corners[2].y == corners[3].y && corners[3].x == corners[0].x;
    const float share = MinOccluderShare * static_cast<float>(targetWidth) * static_cast<float>(targetHeight);
    const UvRect box = UvOfBox(corners, uv);
    UvRect safe{};
    const bool occludes = a >= 1.0f && upright && (x1 - x0) * (y1 - y0) >= share && x1 - x0 > 2.0f &&
                          y1 - y0 > 2.0f && OpaqueInside(*texture, box, safe);
    if (packer != nullptr) {
        TexturePacker::Placement place = packer->Resolve(*texture);
        texture = place.texture;
        uv = place.Map(uv);
    }
    std::uint8_t r = ToByte(color.r * a), g = ToByte(color.g * a), b = ToByte(color.b * a), al = ToByte(a);
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};

    auto quad = static_cast<std::uint32_t>(added.size() / 4u);
    if (groupOpen && elements.back().texture == texture) {
        Element& e = elements.back();
        ++e.quadCount;
        e.x0 = std::min(e.x0, x0);
        e.y0 = std::min(e.y0, y0);
        e.x1 = std::max(e.x1, x1);
        e.y1 = std::max(e.y1, y1);
    } else {
        elements.push_back({texture, quad, 1, x0, y0, x1, y1, 0, 0});
        groupOpen = grouping;
    }
    for (int i = 0; i < 4; ++i) added.push_back({corners[i].x, corners[i].y, us[i], vs[i], r, g, b, al});
    // A pixel is drawn by the quad whose box holds its centre: one pixel in
    // from the edges, every pixel is the occluder's own.
    if (occludes) {
        const float sx = (x1 - x0) / (box.u1 - box.u0), sy = (y1 - y0) / (box.v1 - box.v0);
        const float ox0 = x0 + (safe.u0 - box.u0) * sx, ox1 = x1 - (box.u1 - safe.u1) * sx;
        const float oy0 = y0 + (safe.v0 - box.v0) * sy, oy1 = y1 - (box.v1 - safe.v1) * sy;
        occluders.push_back({ox0 + 1.0f, oy0 + 1.0f, ox1 - 1.0f, oy1 - 1.0f,
                             static_cast<std::uint32_t>(elements.size() - 1)});
    }
}

bool DrawList::OpaqueInside(const Texture& texture, UvRect uv, UvRect& safe) {
    const int w = texture.Width(), h = texture.Height();
    if (w <= 0 || h <= 0 || !(uv.u0 < uv.u1) || !(uv.v0 < uv.v1)) return false;
    // A repeating floor's UVs run past 0..1: judged by the whole texture.
    const bool whole = uv.u0 < 0.0f || uv.v0 < 0.0f || uv.u1 > 1.0f || uv.v1 > 1.0f;
    // The texels under the UVs and one more on each side, which bilinear
    // filtering blends in at the rim.
    const int tx0 = whole ? 0 : std::max(0, static_cast<int>(uv.u0 * w) - 1);
    const int ty0 = whole ? 0 : std::max(0, static_cast<int>(uv.v0 * h) - 1);
    const int tx1 = whole ? w - 1 : std::min(w - 1, static_cast<int>(uv.u1 * w) + 1);
    const int ty1 = whole ? h - 1 : std::min(h - 1, static_cast<int>(uv.v1 * h) + 1);
    const OpaqueRegion* found = nullptr;
    for (const OpaqueRegion& r : opacity)
        if (r.texture == &texture && r.version == texture.Version() && r.tx0 == tx0 && r.ty0 == ty0 && r.tx1 == tx1 &&
            r.ty1 == ty1)
            found = &r;
    if (found == nullptr) {
        // The opaque middle: the least inset, the same on every side, whose
        // texels are all opaque (a rounded panel loses its corners). Beyond a
        // quarter of the side it is not worth the look.
        const int bpp = texture.BytesPerPixel();
        const std::uint8_t* data = texture.Data();
        auto opaque = [&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (data[(static_cast<std::size_t>(y) * w + x) * bpp + (bpp - 1)] != 255) return false;
            return true;
        };
        const int most = std::min(tx1 - tx0, ty1 - ty0) / 4;
        int inset = -1;
        for (int k = 0; k <= most; ++k)
            if (opaque(tx0 + k, ty0 + k, tx1 - k, ty1 - k)) {
                inset = k;
                break;
            }
        // A handful of panels and backdrops; a repainted texture adds a new entry.
        if (opacity.size() >= 64) opacity.clear();
        opacity.push_back({&texture, texture.Version(), tx0, ty0, tx1, ty1, inset});
        found = &opacity.back();
    }
    if (found->inset < 0) return false;
    const int ax = tx0 + found->inset, ay = ty0 + found->inset;
    const int bx = tx1 - found->inset, by = ty1 - found->inset;
    // Samples between texel centres ax + 0.5 and bx + 0.5 blend opaque texels
    // only; at the texture's own edge a clamped (or padded) sample repeats it.
    const float su0 = ax == 0 ? 0.0f : static_cast<float>(ax + 1) / static_cast<float>(w);
    const float sv0 = ay == 0 ? 0.0f : static_cast<float>(ay + 1) / static_cast<float>(h);
    const float su1 = bx == w - 1 ? 1.0f : static_cast<float>(bx) / static_cast<float>(w);
    const float sv1 = by == h - 1 ? 1.0f : static_cast<float>(by) / static_cast<float>(h);
    safe = whole ? uv : UvRect{std::max(uv.u0, su0), std::max(uv.v0, sv0), std::min(uv.u1, su1), std::min(uv.v1, sv1)};
    if (whole && found->inset > 0) return false;
    return safe.u0 < safe.u1 && safe.v0 < safe.v1;
}

void DrawList::DropHidden() {
    hidden = 0;
    if (occluders.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        bool covered = false;
        for (const Occluder& o : occluders) {
            if (o.element > i && e.x0 >= o.x0 && e.y0 >= o.y0 && e.x1 <= o.x1 && e.y1 <= o.y1) {
                covered = true;
                break;
            }
        }
        if (covered) {
            ++hidden;
            continue;
        }
        elements[kept++] = e;
    }
    elements.resize(kept);
    // The indices named the elements before this; quads added from here on
    // (and another Finish) start afresh.
    occluders.clear();
}

void DrawList::AddRect(Texture* texture, float x0, float y0, float x1, float y1, UvRect uv, Rgba color) {
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    AddQuad(texture, corners, uv, color);
}

void DrawList::Finish() {
    finished = true;
    vertices.clear();
    batches.clear();
    DropHidden();
    const std::size_t n = elements.size();
    prefixMaxLayer.resize(n);
    rankedTextures.clear();
    for (std::size_t i = 0; i < n; ++i) {
        Element& e = elements[i];
        auto rank = std::find(rankedTextures.begin(), rankedTextures.end(), e.texture);
        e.textureRank = static_cast<std::uint32_t>(rank - rankedTextures.begin());
        if (rank == rankedTextures.end()) rankedTextures.push_back(e.texture);

        std::uint32_t layer = 0;
        // Walk back; once no earlier element can lift this one higher, stop.
        for (std::size_t j = i; j-- > 0;) {
            if (layer > prefixMaxLayer[j]) break;
            const Element& o = elements[j];
            bool overlaps = e.x0 < o.x1 && o.x0 < e.x1 && e.y0 < o.y1 && o.y0 < e.y1;
            if (!overlaps) continue;
            layer = std::max(layer, o.layer + (o.texture == e.texture ? 0u : 1u));
        }
        e.layer = layer;
        prefixMaxLayer[i] = std::max(layer, i > 0 ? prefixMaxLayer[i - 1] : 0u);
    }

    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const Element& ea = elements[a];
        const Element& eb = elements[b];
        return ea.layer != eb.layer ? ea.layer < eb.layer : ea.textureRank < eb.textureRank;
    });

    vertices.reserve(added.size());
    for (std::uint32_t index : order) {
        const Element& e = elements[index];
        auto quad = static_cast<std::uint32_t>(vertices.size() / 4u);
        vertices.insert(vertices.end(), added.begin() + e.firstQuad * 4u, added.begin() + (e.firstQuad + e.quadCount) * 4u);
        for (std::uint32_t q = 0; q < e.quadCount; ++q) {
            if (batches.empty() || batches.back().texture != e.texture || batches.back().quadCount >= MaxQuadsPerBatch)
                batches.push_back({e.texture, quad + q, 0});
            ++batches.back().quadCount;
        }
    }
}
