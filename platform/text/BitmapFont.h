#pragma once
// The built-in stand-in for the default font: a small blocky face defined in
// code (printable ASCII plus the few other characters the game's texts use),
// so the screens still read when no font file can be found. Also what tests use
// to get metrics that never depend on the machine.
//
// Each glyph is a grid of cells, normally 5 wide and 7 tall above the baseline,
// with up to 2 rows below it for descenders. At pixel size s one cell is s/10
// pixels: the advance is 6 cells (one blank column after the glyph), ascent 8
// cells, descent 3 cells, so a line is 1.1 × s. Cells are scaled by area
// coverage, so odd sizes come out soft rather than uneven.
//
// Bold is a heavier stroke: every glyph is thickened one extra cell-fraction to
// the right and advances that much further.

#include <array>
#include <cstdint>

#include "platform/text/Font.h"

class BitmapFont final : public Font {
public:
    static constexpr float CellsPerEm = 10.0f;
    static constexpr float AdvanceCells = 6.0f;  // for a 5-cell glyph
    static constexpr float AscentCells = 8.0f;
    static constexpr float DescentCells = 3.0f;
    static constexpr int RowsAboveBaseline = 7;
    static constexpr int MaxRows = 9;
    static constexpr int MaxColumns = 8;

    explicit BitmapFont(FontStyle style = FontStyle::Normal);

    LineMetrics Metrics(int pixelSize) const override;
    bool HasGlyph(char32_t codepoint) const override;
    float Advance(char32_t codepoint, int pixelSize) const override;
    GlyphBox Box(char32_t codepoint, int pixelSize) const override;
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const override;
    std::string Describe() const override;
    bool IsFallback() const override { return true; }

    // One glyph's cells: row 0 is the top row (7 cells above the baseline), rows
    // 7 and 8 hang below it. Bit c of a row is column c from the left.
    struct Cells {
        char32_t codepoint = 0;
        int columns = 0;
        int rows = 0;
        std::array<std::uint8_t, MaxRows> bits{};
        bool On(int column, int row) const { return row < rows && ((bits[row] >> column) & 1u) != 0; }
    };
    // The glyph for `codepoint`, or null when the face has none.
    static const Cells* Find(char32_t codepoint);
    // Every glyph of the face, in code point order.
    static const std::vector<Cells>& AllGlyphs();

private:
    float BoldCells() const;
    FontStyle style;
};
