#pragma once
// One typeface at run time: metrics and coverage bitmaps at a whole pixel size.
//
// Every screen asks for "the platform's default font" (DejaVu Sans, found on the
// system by FontLibrary); when it is missing the game still shows text through
// the built-in BitmapFont. Both answer the same questions, headless, so layout
// and atlas code never care which one they got.
//
// Units: pixels at the requested size. The size is the em size (a 30 px font
// has an em square of 30 px), so line height is a little more than the size.
// Glyph boxes are relative to the pen on the baseline with y pointing UP,
// matching screen pixels measured from the bottom-left.

#include <cstdint>
#include <string>
#include <vector>

enum class FontStyle { Normal, Bold };

struct LineMetrics {
    float ascent = 0.0f;   // baseline to the top of the line, positive
    float descent = 0.0f;  // baseline to the bottom of the line, positive
    float lineGap = 0.0f;  // extra space the face asks for between lines

    float LineHeight() const { return ascent + descent + lineGap; }
};

// The pixel rectangle a glyph's bitmap covers, relative to the pen on the
// baseline, y up: columns left..right-1, rows bottom..top-1. Empty for blanks.
struct GlyphBox {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;

    int Width() const { return right - left; }
    int Height() const { return top - bottom; }
    bool Empty() const { return right <= left || top <= bottom; }
};

// Coverage 0..255 of a glyph's box; rows are stored top row first.
struct GlyphBitmap {
    GlyphBox box;
    std::vector<std::uint8_t> coverage;

    std::uint8_t At(int column, int rowFromTop) const {
        return coverage[static_cast<std::size_t>(rowFromTop) * box.Width() + column];
    }
};

// Font sizes are clamped to this range wherever a pixel size enters the text
// layer, so a wild size from a caller cannot allocate a giant bitmap.
inline constexpr int MinPixelSize = 1;
inline constexpr int MaxPixelSize = 512;
int ClampPixelSize(int pixelSize);

// A glyph box wider or taller than four ems (plus a margin) comes from a
// damaged font, not from a real glyph: faces draw such a glyph as a blank
// rather than allocate a bitmap for it.
bool WithinGlyphLimit(const GlyphBox& box, int pixelSize);

class Font {
public:
    Font();
    virtual ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Process-unique and never reused: the glyph atlas caches by it.
    std::uint64_t Id() const { return id; }

    virtual LineMetrics Metrics(int pixelSize) const = 0;
    virtual bool HasGlyph(char32_t codepoint) const = 0;
    // Horizontal pen advance after drawing the glyph.
    virtual float Advance(char32_t codepoint, int pixelSize) const = 0;
    // Adjustment added to the advance between this pair (negative pulls closer).
    virtual float Kerning(char32_t left, char32_t right, int pixelSize) const { return 0.0f; }
    virtual GlyphBox Box(char32_t codepoint, int pixelSize) const = 0;
    virtual GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const = 0;

    // A short human-readable name, for messages ("DejaVu Sans Bold (/usr/...)").
    virtual std::string Describe() const = 0;
    // True for the built-in stand-in used when no font file could be loaded.
    virtual bool IsFallback() const { return false; }

private:
    std::uint64_t id;
};
