#include "platform/render/DrawList.h"

#include <algorithm>

#include "platform/image/Texture.h"
#include "platform/render/TexturePacker.h"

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
    if (packer != nullptr) {
        TexturePacker::Placement place = packer->Resolve(*texture);
        texture = place.texture;
        uv = place.Map(uv);
    }
    float a = Clamp01(color.a);
    std::uint8_t r = ToByte(color.r * a), g = ToByte(color.g * a), b = ToByte(color.b * a), al = ToByte(a);
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    float x0 = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float x1 = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float y0 = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    float y1 = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});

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
}

void DrawList::AddRect(Texture* texture, float x0, float y0, float x1, float y1, UvRect uv, Rgba color) {
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    AddQuad(texture, corners, uv, color);
}

void DrawList::Finish() {
    finished = true;
    vertices.clear();
    batches.clear();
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
