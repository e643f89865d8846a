/*
 * Compares a finished draw list with a stored copy of the last one that needed drawing, and
 * replaces the copy when they differ.
 */
#include "platform/render/RepaintCheck.h"

#include <cstring>

#include "platform/image/Texture.h"

namespace {

// Compares bytes, not values: 0.0 and -0.0 count as different, which at worst costs one extra
// draw.
bool SameBits(const Rgba& a, const Rgba& b) { return std::memcmp(&a, &b, sizeof(Rgba)) == 0; }

}  // namespace

bool RepaintCheck::NeedsDrawing(const DrawList& list, int w, int h) {
    const auto& v = list.Vertices();
    const auto& b = list.Batches();
    // The sizes are compared before the contents, so memcmp and the batch loop below stay inside
    // the stored arrays.
    bool same = valid && w == width && h == height && list.TargetWidth() == targetWidth &&
                list.TargetHeight() == targetHeight && SameBits(list.ClearColor(), clear) &&
                v.size() == vertices.size() && b.size() == batches.size() &&
                (v.empty() || std::memcmp(v.data(), vertices.data(), v.size() * sizeof(DrawVertex)) == 0);
    for (std::size_t i = 0; same && i < b.size(); ++i) {
        const Batch now{b[i].texture, b[i].texture != nullptr ? b[i].texture->Version() : 0u, b[i].firstQuad,
                        b[i].quadCount};
        same = now == batches[i];
    }
    if (same) return false;

    // The copy is taken before the caller draws, so a frame that then fails to reach the screen
    // needs Invalidate().
    valid = true;
    width = w;
    height = h;
    targetWidth = list.TargetWidth();
    targetHeight = list.TargetHeight();
    clear = list.ClearColor();
    vertices.assign(v.begin(), v.end());
    batches.clear();
    for (const DrawBatch& batch : b)
        batches.push_back({batch.texture, batch.texture != nullptr ? batch.texture->Version() : 0u, batch.firstQuad,
                           batch.quadCount});
    return true;
}
