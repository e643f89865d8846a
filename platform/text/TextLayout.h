#pragma once
// Text layout: a UTF-8 string set in a box, as positioned glyph quads.
//
// Pure CPU and deterministic for a given font, so every label of every screen
// can be checked headless. Coordinates are box-local pixels: (0, 0) is the box's
// lower-left corner, x right, y up (as on screen). Pen positions and baselines
// are snapped to whole pixels so glyph bitmaps land texel-for-pixel.
//
// Rules:
// - "\n" starts a new line; "\r" is ignored, a tab reads as a space and other
//   control characters are dropped. Characters the face lacks show as U+FFFD
//   (or "?" when the face lacks that too).
// - Wrapping (HorizontalOverflow::Wrap) breaks at spaces; a word wider than the
//   box is broken between letters; every line holds at least one character, so
//   even a zero-width box makes progress. Spaces at a wrap point are dropped and
//   never count towards a line's width.
// - Line i's top lies i × lineHeight below the block's top, where lineHeight is
//   the face's line height × lineSpacing; the block is (n − 1) × lineHeight +
//   ascent + descent tall.
// - VerticalOverflow::Truncate keeps only the lines, from the first, whose
//   bottom fits inside the box height (half a pixel of grace), and aligns those;
//   if not even one fits nothing is drawn. Overflow keeps every line and aligns
//   the whole block, so it can stick out above and/or below the box.
// - Each line is aligned on its own: left at x = 0, centred, or right at the box
//   width.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/text/Font.h"
#include "platform/text/TextAnchor.h"

class GlyphAtlas;

struct TextSettings {
    int pixelSize = 14;
    FontStyle style = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Vec2 boxSize{0.0f, 0.0f};
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;

    bool operator==(const TextSettings&) const = default;
};

// One glyph to draw: its quad in box-local pixels and its place in the atlas.
struct GlyphQuad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int page = -1;  // atlas page; -1 when laid out without an atlas
    char32_t codepoint = 0;
    int line = 0;
};

struct TextLine {
    std::u32string text;  // the characters on the line, wrap spaces removed
    float width = 0.0f;   // advance width, trailing spaces excluded
    float x = 0.0f;       // pen start after alignment
    float baseline = 0.0f;
    bool drawn = true;    // false when cut by VerticalOverflow::Truncate
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;  // drawn lines only, in reading order
    std::vector<TextLine> lines;    // every line after wrapping
    // The block's natural size: widest line by the height of all lines, whether
    // drawn or not (what the text would need to show in full).
    Vec2 size{0.0f, 0.0f};
    LineMetrics metrics;            // of the face at this size
};

// Lays `utf8` out with `font`. With an atlas every drawn glyph is rasterised
// into it and its quad carries the atlas UVs; without one the quads come from
// the font's glyph boxes and carry no texture (for measuring and tests).
TextLayout LayoutText(std::string_view utf8, const TextSettings& settings, const Font& font,
                      GlyphAtlas* atlas = nullptr);
