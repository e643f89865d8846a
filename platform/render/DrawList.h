#pragma once
// One frame's drawing as plain data: textured, coloured quads in screen pixels
// (x right, y up from the bottom-left corner), and the batches (runs of quads
// sharing a texture, one draw call each) that Finish() makes of them.
//
// The passes (WorldPass, UiPass) fill it on the CPU and GlRenderer submits it,
// so batching and vertex building are tested and benchmarked without a GPU.
//
// Fewer draw calls, same picture:
// - with a TexturePacker, the small sprite textures resolve to a few shared
//   pages as quads are added, so most of the frame is one texture;
// - Finish() may draw a quad earlier than it was added, to join a batch, but
//   never moves it past an earlier quad of another texture whose screen box it
//   overlaps. Each quad gets a layer: one above the highest layer among the
//   earlier quads it overlaps, or the same layer when that quad has its
//   texture; quads are then drawn layer by layer, grouped by texture, keeping
//   their order within a group. Any two quads that overlap therefore keep
//   their order, and what does not overlap cannot show a difference.
// - Quads added between BeginGroup() and EndGroup() (a label's glyphs) are
//   laid out as one box, which keeps the overlap tests few.
//
// Colours are stored premultiplied by their alpha, as the renderer blends
// (ONE, ONE_MINUS_SRC_ALPHA) with textures premultiplied on upload: a faded
// tint fades a sprite instead of brightening it, and bilinear filtering never
// pulls dark fringes from transparent texels.
//
// What an opaque quad hides is left out: an upright quad drawn at full alpha,
// big enough to matter (a panel, a backdrop: MinOccluderShare of the target or
// more), covers for certain the part of it whose samples blend only opaque
// texels (all of it, or the middle of a rounded panel, the same inset on every
// side), one pixel in from that part's edges. It hides every element added
// before it whose screen box lies wholly inside. Finish() drops those elements; the picture is the
// same, and a change under an opaque panel (petals orbiting the fallen hero
// beneath the end panel) no longer makes two frames differ.
//
// A batch holds at most MaxQuadsPerBatch quads, the most a 16-bit index buffer
// (all that GLES2 and WebGL 1 promise) can address.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

class Texture;
class TexturePacker;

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
    static constexpr float MinOccluderShare = 0.01f;

    // Empties the list for a new frame, keeping its memory. Textures resolve
    // through `packer` when one is given (it must outlive the frame).
    void Reset(int targetWidth, int targetHeight, Rgba clearColor, TexturePacker* packer = nullptr);

    // A quad with corners in order bottom-left, bottom-right, top-right,
    // top-left (after any rotation or mirroring), and the UVs of those corners
    // taken from `uv` in the same order. `color` is straight (not premultiplied).
    void AddQuad(Texture* texture, const Vec2 (&corners)[4], UvRect uv, Rgba color);
    // An axis-aligned quad from (x0, y0) to (x1, y1).
    void AddRect(Texture* texture, float x0, float y0, float x1, float y1, UvRect uv, Rgba color);

    void BeginGroup() { grouping = true; }
    void EndGroup() {
        grouping = false;
        groupOpen = false;
    }

    // Orders the quads into batches; Vertices() and Batches() are valid after
    // it. Adding more quads afterwards needs another Finish().
    void Finish();
    bool Finished() const { return finished; }

    // A 1 × 1 opaque white texture, for plain coloured rectangles (the pause
    // dimmer, images without a sprite). Process-wide; never freed.
    static Texture* White();

    int TargetWidth() const { return targetWidth; }
    int TargetHeight() const { return targetHeight; }
    Rgba ClearColor() const { return clearColor; }
    const std::vector<DrawVertex>& Vertices() const { return vertices; }
    const std::vector<DrawBatch>& Batches() const { return batches; }
    std::size_t QuadCount() const { return added.size() / 4u; }
    // Elements left out by the last Finish(), hidden under an opaque quad.
    std::size_t HiddenCount() const { return hidden; }

private:
    struct Element {
        Texture* texture;
        std::uint32_t firstQuad;
        std::uint32_t quadCount;
        float x0, y0, x1, y1;  // screen box
        std::uint32_t layer;
        std::uint32_t textureRank;
    };

    struct Occluder {
        float x0, y0, x1, y1;   // what it covers for certain
        std::uint32_t element;  // it hides elements added before this one
    };
    // Whether the texels a quad samples (uv, plus a texel's rim) are all opaque,
    // remembered per texture version: a panel is the same from frame to frame.
    struct OpaqueRegion {
        const Texture* texture;
        std::uint32_t version;
        int tx0, ty0, tx1, ty1;
        int inset;  // texels in from each side to the opaque middle; -1: none
    };
    // True with `safe`, the part of `uv` (left to right, bottom to top) where
    // every sample is opaque.
    bool OpaqueInside(const Texture& texture, UvRect uv, UvRect& safe);
    void DropHidden();

    std::vector<DrawVertex> added;  // in the order the passes added them
    std::vector<Occluder> occluders;
    std::vector<OpaqueRegion> opacity;
    std::size_t hidden = 0;
    std::vector<Element> elements;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> prefixMaxLayer;
    std::vector<DrawVertex> vertices;
    std::vector<DrawBatch> batches;
    std::vector<Texture*> rankedTextures;
    TexturePacker* packer = nullptr;
    int targetWidth = 0;
    int targetHeight = 0;
    Rgba clearColor{};
    bool grouping = false;
    bool groupOpen = false;
    bool finished = false;
};
