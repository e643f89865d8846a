/*
 * Turns glyph patterns written as text into a font that can be measured and drawn at a given pixel
 * size. The patterns are parsed once, on first use, into a table of bit masks that the regular and
 * bold faces share; bold differs just in the stroke width added while measuring and drawing. Find
 * looks a character up in that table, and Advance, Box and Rasterize fall back to the U+FFFD entry
 * when it is absent. Rasterize takes its bitmap size from Box, so the two must use the same
 * bearing, bold width and row positions.
 */
#include "platform/text/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// One entry of the table below. The U+FFFD entry must stay in it: Advance, Box and Rasterize
// dereference that lookup without a null check. Code points should be unique, since Find returns a
// single match and the sort does not keep equal entries in order.
struct GlyphSource {
    char32_t codepoint;
    // Rows top to bottom separated by '/', '#' marks a filled cell. Seven rows
    // sit above the baseline; an eighth and ninth row are descenders.
    std::string_view rows;
};

// Drawn by hand for the game: upper and lower case, digits, punctuation, and
// the em dash, en dash, multiplication sign and ellipsis its texts may use.
constexpr GlyphSource Sources[] = {
    {U' ', "...../...../...../...../...../...../....."},
    {U'!', "..#../..#../..#../..#../..#../...../..#.."},
    {U'"', ".#.#./.#.#./...../...../...../...../....."},
    {U'#', ".#.#./.#.#./#####/.#.#./#####/.#.#./.#.#."},
    {U'$', "..#../.####/#.#../.###./..#.#/####./..#.."},
    {U'%', "##.../##..#/...#./..#../.#.../#..##/...##"},
    {U'&', ".##../#..#./#.#../.#.../#.#.#/#..#./.##.#"},
    {U'\'', "..#../..#../...../...../...../...../....."},
    {U'(', "...#./..#../.#.../.#.../.#.../..#../...#."},
    {U')', ".#.../..#../...#./...#./...#./..#../.#..."},
    {U'*', "...../..#../#.#.#/.###./#.#.#/..#../....."},
    {U'+', "...../..#../..#../#####/..#../..#../....."},
    {U',', "...../...../...../...../.##../.##../..#../.#..."},
    {U'-', "...../...../...../.###./...../...../....."},
    {U'.', "...../...../...../...../...../.##../.##.."},
    {U'/', "...../....#/...#./..#../.#.../#..../....."},
    {U'0', ".###./#...#/#..##/#.#.#/##..#/#...#/.###."},
    {U'1', "..#../.##../..#../..#../..#../..#../.###."},
    {U'2', ".###./#...#/....#/...#./..#../.#.../#####"},
    {U'3', "#####/...#./..#../...#./....#/#...#/.###."},
    {U'4', "...#./..##./.#.#./#..#./#####/...#./...#."},
    {U'5', "#####/#..../####./....#/....#/#...#/.###."},
    {U'6', "..##./.#.../#..../####./#...#/#...#/.###."},
    {U'7', "#####/....#/...#./..#../.#.../.#.../.#..."},
    {U'8', ".###./#...#/#...#/.###./#...#/#...#/.###."},
    {U'9', ".###./#...#/#...#/.####/....#/...#./.##.."},
    {U':', "...../.##../.##../...../.##../.##../....."},
    {U';', "...../.##../.##../...../.##../.##../..#../.#..."},
    {U'<', "...#./..#../.#.../#..../.#.../..#../...#."},
    {U'=', "...../...../#####/...../#####/...../....."},
    {U'>', ".#.../..#../...#./....#/...#./..#../.#..."},
    {U'?', ".###./#...#/....#/...#./..#../...../..#.."},
    {U'@', ".###./#...#/....#/.##.#/#.#.#/#.#.#/.###."},
    {U'A', ".###./#...#/#...#/#####/#...#/#...#/#...#"},
    {U'B', "####./#...#/#...#/####./#...#/#...#/####."},
    {U'C', ".###./#...#/#..../#..../#..../#...#/.###."},
    {U'D', "###../#..#./#...#/#...#/#...#/#..#./###.."},
    {U'E', "#####/#..../#..../####./#..../#..../#####"},
    {U'F', "#####/#..../#..../####./#..../#..../#...."},
    {U'G', ".###./#...#/#..../#.###/#...#/#...#/.####"},
    {U'H', "#...#/#...#/#...#/#####/#...#/#...#/#...#"},
    {U'I', ".###./..#../..#../..#../..#../..#../.###."},
    {U'J', "..###/...#./...#./...#./...#./#..#./.##.."},
    {U'K', "#...#/#..#./#.#../##.../#.#../#..#./#...#"},
    {U'L', "#..../#..../#..../#..../#..../#..../#####"},
    {U'M', "#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#"},
    {U'N', "#...#/#...#/##..#/#.#.#/#..##/#...#/#...#"},
    {U'O', ".###./#...#/#...#/#...#/#...#/#...#/.###."},
    {U'P', "####./#...#/#...#/####./#..../#..../#...."},
    {U'Q', ".###./#...#/#...#/#...#/#.#.#/#..#./.##.#"},
    {U'R', "####./#...#/#...#/####./#.#../#..#./#...#"},
    {U'S', ".####/#..../#..../.###./....#/....#/####."},
    {U'T', "#####/..#../..#../..#../..#../..#../..#.."},
    {U'U', "#...#/#...#/#...#/#...#/#...#/#...#/.###."},
    {U'V', "#...#/#...#/#...#/#...#/#...#/.#.#./..#.."},
    {U'W', "#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#."},
    {U'X', "#...#/#...#/.#.#./..#../.#.#./#...#/#...#"},
    {U'Y', "#...#/#...#/#...#/.#.#./..#../..#../..#.."},
    {U'Z', "#####/....#/...#./..#../.#.../#..../#####"},
    {U'[', ".###./.#.../.#.../.#.../.#.../.#.../.###."},
    {U'\\', "...../#..../.#.../..#../...#./....#/....."},
    {U']', ".###./...#./...#./...#./...#./...#./.###."},
    {U'^', "..#../.#.#./#...#/...../...../...../....."},
    {U'_', "...../...../...../...../...../...../#####"},
    {U'`', ".#.../..#../...../...../...../...../....."},
    {U'a', "...../...../.###./....#/.####/#...#/.####"},
    {U'b', "#..../#..../#.##./##..#/#...#/#...#/####."},
    {U'c', "...../...../.###./#..../#..../#...#/.###."},
    {U'd', "....#/....#/.##.#/#..##/#...#/#...#/.####"},
    {U'e', "...../...../.###./#...#/#####/#..../.###."},
    {U'f', "..##./.#..#/.#.../###../.#.../.#.../.#..."},
    {U'g', "...../...../.####/#...#/#...#/#...#/.####/....#/.###."},
    {U'h', "#..../#..../#.##./##..#/#...#/#...#/#...#"},
    {U'i', "..#../...../.##../..#../..#../..#../.###."},
    {U'j', "...#./...../..##./...#./...#./...#./...#./#..#./.##.."},
    {U'k', "#..../#..../#..#./#.#../##.../#.#../#..#."},
    {U'l', ".##../..#../..#../..#../..#../..#../.###."},
    {U'm', "...../...../##.#./#.#.#/#.#.#/#...#/#...#"},
    {U'n', "...../...../#.##./##..#/#...#/#...#/#...#"},
    {U'o', "...../...../.###./#...#/#...#/#...#/.###."},
    {U'p', "...../...../####./#...#/#...#/#...#/####./#..../#...."},
    {U'q', "...../...../.####/#...#/#...#/#...#/.####/....#/....#"},
    {U'r', "...../...../#.##./##..#/#..../#..../#...."},
    {U's', "...../...../.###./#..../.###./....#/####."},
    {U't', ".#.../.#.../###../.#.../.#.../.#..#/..##."},
    {U'u', "...../...../#...#/#...#/#...#/#..##/.##.#"},
    {U'v', "...../...../#...#/#...#/#...#/.#.#./..#.."},
    {U'w', "...../...../#...#/#...#/#.#.#/#.#.#/.#.#."},
    {U'x', "...../...../#...#/.#.#./..#../.#.#./#...#"},
    {U'y', "...../...../#...#/#...#/#...#/#...#/.####/....#/.###."},
    {U'z', "...../...../#####/...#./..#../.#.../#####"},
    {U'{', "...#./..#../..#../.#.../..#../..#../...#."},
    {U'|', "..#../..#../..#../..#../..#../..#../..#.."},
    {U'}', ".#.../..#../..#../...#./..#../..#../.#..."},
    {U'~', "...../...../.#.../#.#.#/...#./...../....."},
    {U'\u00A0', "...../...../...../...../...../...../....."},
    {U'\u00D7', "...../#...#/.#.#./..#../.#.#./#...#/....."},
    {U'\u2013', "...../...../...../#####/...../...../....."},
    // Wider than the en dash, as in a real typeface.
    {U'\u2014', "......./......./......./#######/......./......./......."},
    {U'\u2026', "...../...../...../...../...../...../#.#.#"},
    {U'\uFFFD', "#####/#...#/#...#/#...#/#...#/#...#/#####"},
};

// Walks each pattern character by character, tracking the cell it stands for. The leftmost column
// goes into bit 0, so a mask reads mirrored: "#...." becomes 1, "....#" becomes 16, and the top
// row of 'A', ".###.", becomes 2 + 4 + 8 = 14.
std::vector<BitmapFont::Cells> ParseSources() {
    std::vector<BitmapFont::Cells> glyphs;
    for (const GlyphSource& src : Sources) {
        BitmapFont::Cells cells;
        cells.codepoint = src.codepoint;
        int row = 0;
        int column = 0;
        for (char ch : src.rows) {
            if (ch == '/') {
                ++row;
                column = 0;
                continue;
            }
            // Cells beyond the 9 by 8 grid are dropped, which keeps the row index inside the array
            // and the shift inside the 8 bits of a mask.
            if (row < BitmapFont::MaxRows && column < BitmapFont::MaxColumns) {
                if (ch == '#') cells.bits[row] |= static_cast<std::uint8_t>(1u << column);
                // Blank cells count towards the width too. That is how a space, with no filled
                // cell, still gets 5 columns and so a normal advance.
                cells.columns = std::max(cells.columns, column + 1);
            }
            ++column;
        }
        // Separators are counted, not rows, hence the + 1: 'A' has 6 slashes and 7 rows, 'g' has 8
        // slashes and 9 rows. The limit matches the cells kept above, so loops up to this count
        // stay inside the mask array.
        cells.rows = std::min(row + 1, BitmapFont::MaxRows);
        glyphs.push_back(cells);
    }
    // Find bisects this list, so it has to be in code point order wherever a new entry is put in
    // Sources.
    std::sort(glyphs.begin(), glyphs.end(),
              [](const auto& a, const auto& b) { return a.codepoint < b.codepoint; });
    return glyphs;
}

// Half a cell of space before the glyph, rounded to whole pixels so that at
// sizes with whole-pixel cells every cell edge lands on a pixel edge.
float LeftBearing(float cell) { return std::floor(0.5f * cell + 0.5f); }

// Overlap of [a0, a1) with [b0, b1).
float Overlap(float a0, float a1, float b0, float b1) { return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

const std::vector<BitmapFont::Cells>& BitmapFont::AllGlyphs() {
    // A local static is built on the first call, and the language makes that initialization happen
    // once even with several threads. The list is const afterwards, so the pointers Find hands out
    // stay valid.
    static const std::vector<Cells> glyphs = ParseSources();
    return glyphs;
}

const BitmapFont::Cells* BitmapFont::Find(char32_t codepoint) {
    const auto& glyphs = AllGlyphs();
    // The search lands on the first entry not below the code point, which may be a different
    // character. U+00E9, for one, lands on the en dash U+2013, and the equality test below turns
    // that into null. A code point above U+FFFD lands on the end, which must be ruled out before
    // it is dereferenced.
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), codepoint,
                               [](const Cells& c, char32_t cp) { return c.codepoint < cp; });
    return (it != glyphs.end() && it->codepoint == codepoint) ? &*it : nullptr;
}

BitmapFont::BitmapFont(FontStyle s) : style(s) {}

// Extra stroke width in cells, used alike by Advance, Box and Rasterize. It has to stay below 1: a
// gap of one blank column then keeps 0.4 of a cell open, and neighbouring runs in a row do not
// overlap.
float BitmapFont::BoldCells() const { return style == FontStyle::Bold ? 0.6f : 0.0f; }

std::string BitmapFont::Describe() const {
    return style == FontStyle::Bold ? "built-in fallback font (bold)" : "built-in fallback font";
}

// At size 30 a cell is 3 pixels, giving an ascent of 24, a descent of 9 and a line height of 33.
// Bold does not change these, so both styles share line spacing.
LineMetrics BitmapFont::Metrics(int pixelSize) const {
    const float cell = static_cast<float>(ClampPixelSize(pixelSize)) / CellsPerEm;
    return {AscentCells * cell, DescentCells * cell, 0.0f};
}

// Answers for the character itself, without the U+FFFD substitution, so false here still means
// that Advance, Box and Rasterize give a usable result.
bool BitmapFont::HasGlyph(char32_t codepoint) const { return Find(codepoint) != nullptr; }

float BitmapFont::Advance(char32_t codepoint, int pixelSize) const {
    const Cells* cells = Find(codepoint);
    if (!cells) cells = Find(U'\uFFFD');
    const float cell = static_cast<float>(ClampPixelSize(pixelSize)) / CellsPerEm;
    // AdvanceCells is meant for 5 columns, so the difference is added for other widths. The em
    // dash has 7 columns and advances 7 + 6 - 5 = 8 cells: 16 pixels at size 20, or 17.2 in bold.
    return (static_cast<float>(cells->columns) + AdvanceCells - 5.0f + BoldCells()) * cell;
}

// Covers the glyph's whole grid, not just its filled cells, then rounds outward to whole pixels.
// For 'A' at size 15 a cell is 1.5 and the bearing 1, so the right edge is 1 + 7.5 = 8.5, rounded
// to 9, and the top is 10.5, rounded to 11.
GlyphBox BitmapFont::Box(char32_t codepoint, int pixelSize) const {
    const Cells* cells = Find(codepoint);
    if (!cells) cells = Find(U'\uFFFD');
    bool any = false;
    // A glyph without a filled cell, such as the space or U+00A0, gets the empty box, which lets
    // Rasterize return early with no coverage. Its advance is not affected.
    for (int r = 0; r < cells->rows; ++r) any = any || cells->bits[r] != 0;
    if (!any) return {};
    const float cell = static_cast<float>(ClampPixelSize(pixelSize)) / CellsPerEm;
    const float left = LeftBearing(cell);
    const float right = left + (static_cast<float>(cells->columns) + BoldCells()) * cell;
    const float top = static_cast<float>(RowsAboveBaseline) * cell;
    // Seven rows end on the baseline at 0. Nine rows, as for 'g', end two cells below it, so the
    // value is negative: -3 at size 15.
    const float bottom = static_cast<float>(RowsAboveBaseline - cells->rows) * cell;
    // Rounding down on the left and bottom and up on the right and top keeps partly covered edge
    // pixels inside the box; rounding to nearest could cut off the soft edges.
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(bottom)),
            static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(top))};
}

// Computes, for each pixel, the area its square shares with the filled cells. Pixels are 1 by 1,
// so that area is directly the fraction covered.
GlyphBitmap BitmapFont::Rasterize(char32_t codepoint, int pixelSize) const {
    GlyphBitmap bitmap;
    bitmap.box = Box(codepoint, pixelSize);
    if (bitmap.box.Empty()) return bitmap;
    const Cells* cells = Find(codepoint);
    if (!cells) cells = Find(U'\uFFFD');
    const float cell = static_cast<float>(ClampPixelSize(pixelSize)) / CellsPerEm;
    // Must be the bearing Box used, or the strokes would shift against the box and be clipped at
    // one side.
    const float originX = LeftBearing(cell);
    const float bold = BoldCells() * cell;
    const int w = bitmap.box.Width();
    const int h = bitmap.box.Height();
    bitmap.coverage.assign(static_cast<std::size_t>(w) * h, 0);
    for (int py = 0; py < h; ++py) {
        // Pixel row py counts from the top of the box; y is measured up from the baseline.
        const float y1 = static_cast<float>(bitmap.box.top - py);
        const float y0 = y1 - 1.0f;
        for (int px = 0; px < w; ++px) {
            const float x0 = static_cast<float>(bitmap.box.left + px);
            const float x1 = x0 + 1.0f;
            float covered = 0.0f;
            for (int r = 0; r < cells->rows; ++r) {
                // Top edge of row r, measured up from the baseline: row 0 spans 6 to 7 cells above
                // it, row 7 spans 0 to 1 cell below.
                const float cy1 = static_cast<float>(RowsAboveBaseline - r) * cell;
                const float oy = Overlap(y0, y1, cy1 - cell, cy1);
                if (oy <= 0.0f) continue;
                // A run of filled cells, widened by the bold stroke, is one span:
                // summing cells separately would count the widened overlap twice.
                int c = 0;
                while (c < cells->columns) {
                    if (!cells->On(c, r)) {
                        ++c;
                        continue;
                    }
                    // Finds the end of the run, one past its last filled cell. The bold width is
                    // then added once, after the run, and not after each cell.
                    int end = c;
                    while (end < cells->columns && cells->On(end, r)) ++end;
                    const float sx0 = originX + static_cast<float>(c) * cell;
                    const float sx1 = originX + static_cast<float>(end) * cell + bold;
                    // Width shared times height shared. Rows do not overlap one another and
                    // neither do runs within a row, so the pieces can simply be added up.
                    covered += Overlap(x0, x1, sx0, sx1) * oy;
                    c = end;
                }
            }
            // For 'H' at size 15, the second pixel of the top row shares half its width and half
            // its height with the left stem: 0.25 of 255 is 63.75, stored as 64. The cap keeps
            // rounding errors in the sum from pushing the value past 255, where the cast to a byte
            // would wrap.
            bitmap.coverage[static_cast<std::size_t>(py) * w + px] =
                static_cast<std::uint8_t>(std::lround(std::min(covered, 1.0f) * 255.0f));
        }
    }
    return bitmap;
}
