#pragma once
// A TrueType or OpenType face drawn with FreeType: the desktop's run-time
// fonts, which come from the system or from a folder the player names, so any
// bytes at all may arrive here.
//
// FreeType parses the character map and the outlines (its readers are
// range-checked and fuzzed upstream) and fills coverage with its anti-aliasing
// rasteriser; no hinting program in the font ever runs. The line metrics,
// advances, kerning and glyph boxes are read exactly as stb_truetype reads them
// (SfntTables), so a line of text takes the same room on the desktop as on the
// web page, and the coverage of a glyph differs from stb's by a few levels at
// most along curved edges.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"

class FreeTypeFont final : public Font {
public:
    // The face in `bytes`, or null with the reason in `error`. Only built when
    // FreeType is (MG_HAVE_FREETYPE); otherwise always null.
    static std::unique_ptr<FreeTypeFont> FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                                   std::string& error);
    ~FreeTypeFont() override;

    LineMetrics Metrics(int pixelSize) const override;
    bool HasGlyph(char32_t codepoint) const override;
    float Advance(char32_t codepoint, int pixelSize) const override;
    float Kerning(char32_t left, char32_t right, int pixelSize) const override;
    GlyphBox Box(char32_t codepoint, int pixelSize) const override;
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const override;
    std::string Describe() const override { return name; }

private:
    struct Impl;
    FreeTypeFont(std::unique_ptr<Impl> impl, std::string name);
    float ScaleFor(int pixelSize) const;
    GlyphBox BoxOfGlyph(unsigned glyph, int pixelSize) const;

    std::unique_ptr<Impl> impl;
    std::string name;
};
