/*
 * Turns each quad into four vertices and joins consecutive quads of one texture into a batch.
 */
#include "platform/gl/DrawList.h"

#include "platform/render/Texture.h"

void DrawList::Reset(int width, int height, Rgba clear) {
    vertices.clear();
    batches.clear();
    targetWidth = width;
    targetHeight = height;
    clearColor = clear;
}

void DrawList::AddQuad(Texture* texture, const Vec2 (&corners)[4], UvRect uv, Rgba color) {
    if (texture == nullptr) return;
    // Alpha is clamped before it scales the colour, so an alpha of 2 counts as 1.
    float a = Clamp01(color.a);
    std::uint8_t r = ToByte(color.r * a), g = ToByte(color.g * a), b = ToByte(color.b * a), al = ToByte(a);
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};

    // Taken before the vertices are added: 12 stored vertices make this quad 3.
    auto quad = static_cast<std::uint32_t>(vertices.size() / 4u);
    // Only the last batch can grow, which keeps the drawing order: textures A, B, A make three
    // batches.
    if (batches.empty() || batches.back().texture != texture || batches.back().quadCount >= MaxQuadsPerBatch)
        batches.push_back({texture, quad, 0});
    ++batches.back().quadCount;
    for (int i = 0; i < 4; ++i) vertices.push_back({corners[i].x, corners[i].y, us[i], vs[i], r, g, b, al});
}

void DrawList::AddRect(Texture* texture, float x0, float y0, float x1, float y1, UvRect uv, Rgba color) {
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    AddQuad(texture, corners, uv, color);
}
