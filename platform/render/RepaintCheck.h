#pragma once
// Tells whether a finished frame would put a new picture on the screen: a
// still screen (the title once its camera has settled, a card waiting for a
// tap) is then not drawn again, and the device can rest.
//
// Two frames draw the same picture when their lists match exactly: the clear
// colour, the target and viewport sizes, every vertex (positions carry the
// camera and every animation, colours every fade) bit for bit, and every
// batch's range, texture and that texture's Version(), so a repainted picture
// or a new glyph counts as a change. Anything that may have spoilt what is on
// the screen (a new or restored context, a window uncovered, a read-back of
// the back buffer) calls Invalidate(), and the next frame is drawn whatever it
// holds.
//
// The check only decides about drawing: the game steps exactly as before.

#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"

class RepaintCheck {
public:
    // True when `list` (finished) at width × height differs from the last list
    // this said true for, or after Invalidate(); it then remembers `list`.
    bool NeedsDrawing(const DrawList& list, int width, int height);
    void Invalidate() { valid = false; }

private:
    struct Batch {
        const Texture* texture = nullptr;
        std::uint32_t version = 0;
        std::uint32_t firstQuad = 0;
        std::uint32_t quadCount = 0;
        bool operator==(const Batch&) const = default;
    };

    bool valid = false;
    int width = 0, height = 0, targetWidth = 0, targetHeight = 0;
    Rgba clear{};
    std::vector<DrawVertex> vertices;
    std::vector<Batch> batches;
};
