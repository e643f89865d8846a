/*
 * Holds what fonts share: size clamping, a glyph box limit computed in long long so extreme
 * coordinates cannot overflow, and the id counter.
 */
#include "platform/text/Font.h"

#include <algorithm>

namespace {
std::uint64_t nextFontId = 1;
}

int ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, MinPixelSize, MaxPixelSize); }

bool WithinGlyphLimit(const GlyphBox& box, int pixelSize) {
    const long long limit = 4ll * ClampPixelSize(pixelSize) + 16;
    return static_cast<long long>(box.right) - box.left <= limit && static_cast<long long>(box.top) - box.bottom <= limit;
}

Font::Font() : id(nextFontId++) {}
