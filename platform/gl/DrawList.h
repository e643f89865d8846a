#pragma once
// One frame's drawing as plain data: a stream of textured, coloured quads in
// screen pixels (x right, y up from the bottom-left corner) and the batches
// that cut the stream wherever the texture changes.
//
// The passes (WorldPass, UiPass) fill it on the CPU and GlRenderer submits it,
// one draw call per batch, so batching and vertex building are tested and
// benchmarked without a GPU. Colours are stored premultiplied by their alpha,
// as the renderer blends (ONE, ONE_MINUS_SRC_ALPHA) with premultiplied
// textures: a half-transparent tint fades a sprite instead of brightening it,
// and bilinear filtering never pulls dark fringes from transparent texels.
//
// A batch holds at most MaxQuadsPerBatch quads, the most a 16-bit index buffer
// (all that GLES2 and WebGL 1 promise) can address.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

class Texture;

struct DrawVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // premultiplied
};

struct DrawBatch {
    Texture* texture = nullptr;
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

// A texture rectangle in UV units: (0, 0) is the bottom-left texel corner.
struct UvRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

class DrawList {
public:
    static constexpr std::uint32_t MaxQuadsPerBatch = 65536u / 4u;

    // Empties the list for a new frame, keeping its memory.
    void Reset(int targetWidth, int targetHeight, Rgba clearColor);

    // A quad with corners in order bottom-left, bottom-right, top-right,
    // top-left (after any rotation or mirroring), and the UVs of those corners
    // taken from `uv` in the same order. `color` is straight (not premultiplied).
    void AddQuad(Texture* texture, const Vec2 (&corners)[4], UvRect uv, Rgba color);
    // An axis-aligned quad from (x0, y0) to (x1, y1).
    void AddRect(Texture* texture, float x0, float y0, float x1, float y1, UvRect uv, Rgba color);

    int TargetWidth() const { return targetWidth; }
    int TargetHeight() const { return targetHeight; }
    Rgba ClearColor() const { return clearColor; }
    const std::vector<DrawVertex>& Vertices() const { return vertices; }
    const std::vector<DrawBatch>& Batches() const { return batches; }
    std::size_t QuadCount() const { return vertices.size() / 4u; }

private:
    std::vector<DrawVertex> vertices;
    std::vector<DrawBatch> batches;
    int targetWidth = 0;
    int targetHeight = 0;
    Rgba clearColor{};
};
