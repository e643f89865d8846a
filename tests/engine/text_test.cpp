// The text layer: UTF-8 decoding, the built-in fallback face, layout (wrapping,
// alignment, line breaks, clipping), the glyph atlas, and font discovery with
// its fallback. Everything but the last group runs on the built-in face, so the
// numbers below hold on any machine.
//
// Built-in face at 10 px: one cell is 1 px, a letter advances 6 px, the em dash
// 8 px, ascent 8, descent 3, line height 11.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "platform/text/BitmapFont.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/FreeTypeFont.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TrueTypeFont.h"
#include "platform/text/StbFont.h"
#include "platform/text/Utf8.h"
#include "support/DamagedFonts.h"

namespace fs = std::filesystem;

namespace {

constexpr char32_t Fffd = ReplacementCharacter;
// Tests that need these two files look for them first, and skip themselves or leave out a case
// when they are absent.
const std::string SystemRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string SystemBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Takes every line, including those marked as not drawn, so checks on where lines break do not
// depend on clipping.
std::vector<std::u32string> LineTexts(const TextLayout& layout) {
    std::vector<std::u32string> out;
    for (const TextLine& line : layout.lines) out.push_back(line.text);
    return out;
}

// Leaves overflow and line spacing at the defaults of TextSettings. The tests below rely on those
// defaults to wrap at the box's width, drop lines that do not fit its height and place baselines
// one line height apart.
TextSettings Box(float w, float h, TextAnchor anchor = TextAnchor::UpperLeft, int px = 10) {
    TextSettings s;
    s.pixelSize = px;
    s.alignment = anchor;
    s.boxSize = {w, h};
    return s;
}

// A scratch folder under the build tree, emptied for each test that wants one.
fs::path ScratchDir(const std::string& name) {
    fs::path dir = fs::path(MG_BINARY_DIR) / "text_test_scratch" / name;
    // The folder is emptied on entry and stays in place afterwards, so two tests that used the
    // same name would wipe each other's files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Counts newline characters, not pieces of text, so a test that expects one line also requires the
// message to end with a newline: "x" counts 0 and "x\n" counts 1.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, so callers make sure the
    // file exists first.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every character a label of the game can show, and then some: what the web
// page's cut-down fonts keep.
std::vector<char32_t> GameCharacters() {
    std::vector<char32_t> out;
    // Both ends are included, so the first call below adds 95 characters, from the space to the
    // tilde. The control characters from 0x7F to 0x9F fall between the first two ranges.
    auto range = [&](char32_t from, char32_t to) {
        for (char32_t c = from; c <= to; ++c) out.push_back(c);
    };
    range(0x20, 0x7E);
    range(0xA0, 0x17F);
    range(0x391, 0x3C9);
    range(0x2000, 0x206F);
    range(0x2190, 0x2199);
    range(0x25A0, 0x25FF);
    for (char32_t c : {0x20AC, 0x2212, 0x221E, 0x2248, 0x2260, 0x2605, 0x2665, 0xFFFD}) out.push_back(c);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- UTF-8

TEST(Utf8, DecodesValidAndReplacesEachInvalidSubpart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // One replacement stands for each piece that could have begun a valid sequence, not for each
    // byte. E2 80 is a good start cut short, so it gives one. E0 80 can never start a character,
    // because the byte after E0 must be at least A0, so E0, 80 and AF give one each. The surrogate
    // and the value above U+10FFFF break at their second byte in the same way.
    const Case cases[] = {
        {"ascii", "Room 5", U"Room 5"},
        {"em dash", "a \xE2\x80\x94 b", U"a \u2014 b"},
        {"times sign", "3\xC3\x97", U"3\u00D7"},
        {"four-byte", "\xF0\x9F\x8C\xB1", U"\U0001F331"},
        {"stray continuation", "a\x80z", {U'a', Fffd, U'z'}},
        {"invalid lead byte", "a\xFFz", {U'a', Fffd, U'z'}},
        {"truncated at end", "a\xE2\x80", {U'a', Fffd}},
        {"truncated mid-text", "a\xE2\x80z", {U'a', Fffd, U'z'}},
        {"overlong slash", "\xC0\xAF", {Fffd, Fffd}},
        {"overlong three-byte", "\xE0\x80\xAF", {Fffd, Fffd, Fffd}},
        {"surrogate", "\xED\xA0\x80", {Fffd, Fffd, Fffd}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {Fffd, Fffd, Fffd, Fffd}},
        {"truncated four-byte", "\xF0\x9F\x8C", {Fffd}},
        {"empty", "", U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf8, EncodeRoundTripsAndRefusesSurrogates) {
    // The samples cover every encoded length: one byte for A, two for the times sign, three for
    // the em dash and U+FFFD, and four for the last.
    for (char32_t cp : {U'A', U'\u00D7', U'\u2014', U'\uFFFD', U'\U0001F331'}) {
        EXPECT_EQ(DecodeUtf8(EncodeUtf8(cp)), std::u32string(1, cp));
    }
    // A surrogate and the first value past the end of Unicode have no valid encoding, so both come
    // out as the replacement character's bytes.
    EXPECT_EQ(EncodeUtf8(0xD800), EncodeUtf8(Fffd));
    EXPECT_EQ(EncodeUtf8(0x110000), EncodeUtf8(Fffd));
}

// ---------------------------------------------------------------- built-in face

TEST(BitmapFont, MetricsScaleWithSize) {
    BitmapFont font;
    BitmapFont bold(FontStyle::Bold);
    // Sizes scale from the 10 px design: a letter's 6 px advance becomes 12 px at 20 px. The space
    // is as wide as a letter, though it has no box to draw.
    EXPECT_FLOAT_EQ(font.Advance(U'A', 10), 6.0f);
    EXPECT_FLOAT_EQ(font.Advance(U'A', 20), 12.0f);
    EXPECT_FLOAT_EQ(font.Advance(U' ', 10), 6.0f);
    EXPECT_FLOAT_EQ(font.Advance(U'\u2014', 10), 8.0f);
    EXPECT_GT(bold.Advance(U'A', 10), font.Advance(U'A', 10));

    const LineMetrics m = font.Metrics(10);
    EXPECT_FLOAT_EQ(m.ascent, 8.0f);
    EXPECT_FLOAT_EQ(m.descent, 3.0f);
    EXPECT_FLOAT_EQ(m.LineHeight(), 11.0f);
    EXPECT_FLOAT_EQ(font.Metrics(30).LineHeight(), 33.0f);

    // Box edges are measured from the pen position on the baseline, with y pointing up. At 10 px
    // the A leaves one blank column and then fills five, which together make its 6 px advance.
    const GlyphBox a = font.Box(U'A', 10);
    EXPECT_EQ(a.bottom, 0);
    EXPECT_EQ(a.top, 7);
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.Width(), 5);
    EXPECT_EQ(font.Box(U'g', 10).bottom, -2) << "descenders hang below the baseline";
    EXPECT_TRUE(font.Box(U' ', 10).Empty());
    // A face may lack a character, but it must have the replacement glyph, because that is what
    // the layout shows for a character the face does not have.
    EXPECT_FALSE(font.HasGlyph(U'\u4E2D'));
    EXPECT_TRUE(font.HasGlyph(Fffd));
}

TEST(BitmapFont, EveryPrintableAsciiCharacterHasAGlyph) {
    BitmapFont font;
    // Starts after the space, which draws nothing, and stops before 0x7F, which is a control
    // character.
    for (char32_t c = 0x21; c < 0x7F; ++c) {
        const BitmapFont::Cells* cells = BitmapFont::Find(c);
        ASSERT_NE(cells, nullptr) << "missing glyph for code " << static_cast<int>(c);
        EXPECT_EQ(cells->columns, 5) << "glyph " << static_cast<char>(c);
        // At least, not exactly: a glyph with a descender has further rows below the baseline.
        EXPECT_GE(cells->rows, BitmapFont::RowsAboveBaseline) << "glyph " << static_cast<char>(c);
        const GlyphBitmap bitmap = font.Rasterize(c, 10);
        const int ink = static_cast<int>(std::count_if(bitmap.coverage.begin(), bitmap.coverage.end(),
                                                       [](std::uint8_t v) { return v > 0; }));
        EXPECT_GT(ink, 0) << "glyph " << static_cast<char>(c) << " draws nothing";
    }
}

TEST(BitmapFont, WholePixelCellsRasteriseCrisply) {
    BitmapFont font;
    // "T" at 20 px: 2 px cells; the top bar covers the full 10 px width and the
    // stem is the middle cell, two pixels wide, fully covered, nothing partial.
    const GlyphBitmap t = font.Rasterize(U'T', 20);
    ASSERT_EQ(t.box.Width(), 10);
    ASSERT_EQ(t.box.Height(), 14);
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(t.At(x, 0), 255);
        // Row 5 counts from the top. With 2 px cells it lies in the third row of cells, below the
        // bar in rows 0 and 1, so only the middle cell, columns 4 and 5, has ink.
        EXPECT_EQ(t.At(x, 5), (x == 4 || x == 5) ? 255 : 0) << "column " << x;
    }
    // At 15 px the cells are 1.5 px: edges become partial coverage, not gaps.
    const GlyphBitmap soft = font.Rasterize(U'T', 15);
    bool partial = false;
    for (std::uint8_t v : soft.coverage) partial = partial || (v > 0 && v < 255);
    EXPECT_TRUE(partial);
}

// ---------------------------------------------------------------- layout

class LayoutTest : public ::testing::Test {
protected:
    // Lays text out without an atlas. The quads still get their positions and the lines their
    // widths, which is what the tests on this fixture read.
    TextLayout Lay(std::string_view text, const TextSettings& s) { return LayoutText(text, s, font); }
    BitmapFont font;
};

TEST_F(LayoutTest, WrapsAtSpacesWhenTheNextWordOverrunsTheBox) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::u32string> lines;
    };
    // Each letter takes 6 px, so "Hello world" needs 11 × 6 = 66 px and breaks at 65. A 25 px box
    // holds four letters (24 px), which cuts ten letters into 4, 4 and 2. A box of no width still
    // takes one letter per line, since otherwise the layout could never finish.
    const Case cases[] = {
        {"Hello world", 200, {U"Hello world"}},
        {"Hello world", 66, {U"Hello world"}},  // exactly the width: still one line
        {"Hello world", 65, {U"Hello", U"world"}},
        {"Hello world", 40, {U"Hello", U"world"}},
        {"aa   bb", 20, {U"aa", U"bb"}},  // the spaces at the break go
        {"abcdefghij", 25, {U"abcd", U"efgh", U"ij"}},  // a long word is cut
        {"go abcdefghij", 25, {U"go", U"abcd", U"efgh", U"ij"}},
        {"abc", 0, {U"a", U"b", U"c"}},  // a zero-width box still progresses
        {"  a", 100, {U"  a"}},  // a paragraph's own leading spaces stay
        {"ab  ", 100, {U"ab  "}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = Lay(c.text, Box(c.width, 500));
        std::vector<std::u32string> expected = c.lines;
        // Trailing spaces are kept in neither text nor width.
        for (auto& line : expected) {
            while (!line.empty() && line.back() == U' ') line.pop_back();
        }
        EXPECT_EQ(LineTexts(layout), expected) << c.text << " in " << c.width;
        for (const TextLine& line : layout.lines) {
            // A line of one character may be wider than its box, as "a" at 6 px is in a box of
            // width 0, so only longer lines are held to the width. The small margin allows for
            // float rounding.
            if (line.text.size() > 1) {
                EXPECT_LE(line.width, c.width + 0.01f) << c.text;
            }
        }
    }
}

TEST_F(LayoutTest, LineWidthsAndMeasuredSize) {
    // The measured size is the widest line by the height of all lines: 66 px from the first line,
    // and 2 × 11 = 22 px high.
    const TextLayout layout = Lay("Hello world\nab", Box(500, 500));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].width, 66.0f);
    EXPECT_FLOAT_EQ(layout.lines[1].width, 12.0f);
    EXPECT_FLOAT_EQ(layout.size.x, 66.0f);
    EXPECT_FLOAT_EQ(layout.size.y, 22.0f);

    const TextLayout dash = Lay("Room 5 \xE2\x80\x94 BOSS!", Box(500, 500));
    ASSERT_EQ(dash.lines.size(), 1u);
    EXPECT_EQ(dash.lines[0].text, U"Room 5 \u2014 BOSS!");
    // The line has 14 characters: 13 of them, spaces included, advance 6 px and the em dash 8 px,
    // which makes 86 px.
    EXPECT_FLOAT_EQ(dash.lines[0].width, 13 * 6.0f + 8.0f);
}

TEST_F(LayoutTest, NoWrapLetsALineRunPastTheBox) {
    TextSettings s = Box(20, 100);
    // This setting turns wrapping off. The box has room for three letters, yet the 66 px line
    // stays whole and keeps its true width.
    s.horizontalOverflow = HorizontalOverflow::Overflow;
    const TextLayout layout = Lay("Hello world", s);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout.lines[0].width, 66.0f);
}

TEST_F(LayoutTest, NewlinesStartLinesAndEmptyParagraphsCount) {
    struct Case {
        const char* text;
        std::vector<std::u32string> lines;
    };
    // A carriage return and other control characters vanish, while a tab turns into one space. A
    // newline at the very end still opens an empty last line. The last literal is split in two
    // because a hex escape would otherwise take in the letter b as another digit.
    const Case cases[] = {
        {"a\nb", {U"a", U"b"}},
        {"a\n\nb", {U"a", U"", U"b"}},
        {"a\n", {U"a", U""}},
        {"a\r\nb", {U"a", U"b"}},
        {"a\tb", {U"a b"}},
        {"a\x01\x7F" "b", {U"ab"}},
    };
    for (const Case& c : cases) EXPECT_EQ(LineTexts(Lay(c.text, Box(500, 500))), c.lines) << c.text;

    const TextLayout four = Lay("Rooms cleared: 3\nCoins earned: 17\nBest room ever: 4\nLifetime coins: 40",
                                Box(500, 500));
    EXPECT_EQ(four.lines.size(), 4u);
    // Empty text gives no line at all, unlike an empty paragraph between or after newlines, which
    // counts as a line.
    EXPECT_TRUE(Lay("", Box(100, 100)).lines.empty());
    EXPECT_TRUE(Lay("", Box(100, 100)).glyphs.empty());
}

TEST_F(LayoutTest, NineAlignmentsPlaceTheBlockInTheBox) {
    // "ab" is 12 × 11 px in a 100 × 50 box.
    struct Case {
        TextAnchor anchor;
        float x;
        float baseline;
    };
    // Heights are measured up from the bottom of the box. At the top the baseline is 50 − 8 = 42.
    // In the middle the block's top is (50 + 11) / 2 = 30.5, and 22.5 after the ascent is taken
    // off, rounded to 23. At the bottom only the descent, 3, remains. Across, the 12 px text
    // starts at 0, 44 or 88.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 42},    {TextAnchor::UpperCenter, 44, 42},  {TextAnchor::UpperRight, 88, 42},
        {TextAnchor::MiddleLeft, 0, 23},   {TextAnchor::MiddleCenter, 44, 23}, {TextAnchor::MiddleRight, 88, 23},
        {TextAnchor::LowerLeft, 0, 3},     {TextAnchor::LowerCenter, 44, 3},   {TextAnchor::LowerRight, 88, 3},
    };
    for (const Case& c : cases) {
        const TextLayout layout = Lay("ab", Box(100, 50, c.anchor));
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.lines[0].x, c.x) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(layout.lines[0].baseline, c.baseline) << static_cast<int>(c.anchor);
        ASSERT_EQ(layout.glyphs.size(), 2u);
        // 'a' has no ascender: its box starts at the baseline, one pixel in.
        EXPECT_FLOAT_EQ(layout.glyphs[0].x0, c.x + 1);
        EXPECT_FLOAT_EQ(layout.glyphs[0].y0, c.baseline);
        // The second quad starts after one 6 px advance plus the blank column that also precedes
        // the first glyph.
        EXPECT_FLOAT_EQ(layout.glyphs[1].x0, c.x + 7);
    }
}

TEST_F(LayoutTest, EachLineIsAlignedOnItsOwn) {
    // Each line uses its own width: "a" starts at (100 − 6) / 2 = 47 and "abc" at (100 − 18) / 2 =
    // 41. If the block were placed as one piece with a common left edge, both would start at 41.
    const TextLayout centred = Lay("a\nabc", Box(100, 50, TextAnchor::MiddleCenter));
    ASSERT_EQ(centred.lines.size(), 2u);
    EXPECT_FLOAT_EQ(centred.lines[0].x, 47.0f);
    EXPECT_FLOAT_EQ(centred.lines[1].x, 41.0f);
    EXPECT_FLOAT_EQ(centred.lines[0].baseline - centred.lines[1].baseline, 11.0f);
    const TextLayout right = Lay("a\nabc", Box(100, 50, TextAnchor::UpperRight));
    EXPECT_FLOAT_EQ(right.lines[0].x, 94.0f);
    EXPECT_FLOAT_EQ(right.lines[1].x, 82.0f);
}

TEST_F(LayoutTest, TruncateDropsLinesBelowTheBoxAndAlignsWhatIsLeft) {
    // Five lines of 11 px in a 30 px box: two fit (22 px), the third would end at 33.
    const std::string five = "a\nb\nc\nd\ne";
    const TextLayout upper = Lay(five, Box(100, 30, TextAnchor::UpperLeft));
    // Lines that do not fit stay in the list, marked as not drawn and without glyph quads, so
    // callers can still see how the whole text was broken.
    ASSERT_EQ(upper.lines.size(), 5u);
    EXPECT_TRUE(upper.lines[0].drawn);
    EXPECT_TRUE(upper.lines[1].drawn);
    for (int i = 2; i < 5; ++i) EXPECT_FALSE(upper.lines[i].drawn) << i;
    ASSERT_EQ(upper.glyphs.size(), 2u);
    for (const GlyphQuad& q : upper.glyphs) {
        EXPECT_GE(q.y0, 0.0f);
        EXPECT_LE(q.y1, 30.0f);
    }
    EXPECT_FLOAT_EQ(upper.size.y, 55.0f) << "the measured size is the whole text";

    // Middle: the two kept lines are centred (block top at (30 + 22) / 2).
    const TextLayout middle = Lay(five, Box(100, 30, TextAnchor::MiddleLeft));
    // From a block top of 26, the first baseline is 26 − 8 = 18 and the next one 11 px lower, at
    // 7. Centring all five lines instead would put the first baseline above the box.
    EXPECT_FLOAT_EQ(middle.lines[0].baseline, 18.0f);
    EXPECT_FLOAT_EQ(middle.lines[1].baseline, 7.0f);
}

TEST_F(LayoutTest, OverflowDrawsEveryLineEvenOutsideTheBox) {
    TextSettings s = Box(100, 30, TextAnchor::UpperCenter);
    s.verticalOverflow = VerticalOverflow::Overflow;
    const TextLayout upper = Lay("a\nb\nc\nd\ne", s);
    ASSERT_EQ(upper.glyphs.size(), 5u);
    // The first baseline is 30 − 8 = 22, and the fifth lies four lines of 11 px lower, at −22,
    // well below the box.
    EXPECT_FLOAT_EQ(upper.lines[4].baseline, 30.0f - 8.0f - 44.0f);
    EXPECT_LT(upper.glyphs.back().y0, 0.0f);

    s.alignment = TextAnchor::MiddleCenter;
    const TextLayout middle = Lay("a\nb\nc\nd\ne", s);
    // The 55 px block is centred on the 30 px box: it sticks out at both ends.
    EXPECT_FLOAT_EQ(middle.lines[0].baseline, std::round(42.5f - 8.0f));
    EXPECT_GT(middle.glyphs.front().y1, 30.0f);
    EXPECT_LT(middle.glyphs.back().y0, 0.0f);
}

TEST_F(LayoutTest, ABoxTooShortForOneLineDrawsNothingUnlessOverflowing) {
    EXPECT_TRUE(Lay("Coins: 0", Box(100, 5)).glyphs.empty());
    EXPECT_EQ(Lay("Coins: 0", Box(100, 10.6f)).glyphs.size(), 7u) << "half a pixel of grace";
    TextSettings s = Box(100, 5);
    s.verticalOverflow = VerticalOverflow::Overflow;
    EXPECT_EQ(Lay("Coins: 0", s).glyphs.size(), 7u);
}

TEST_F(LayoutTest, UnknownAndInvalidCharactersShowTheReplacementGlyph) {
    // Two different failures end the same way: the first three bytes are valid UTF-8 for a
    // character this face lacks, and FF is never valid. The line's text holds what is drawn, not
    // what was passed in. The literal is split so that b is not read as part of the escape.
    const TextLayout layout = Lay("a\xE4\xB8\xAD" "b\xFF", Box(500, 100));
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, (std::u32string{U'a', Fffd, U'b', Fffd}));
    EXPECT_EQ(layout.glyphs.size(), 4u);
}

TEST_F(LayoutTest, WildSizesAreClampedNotObeyed) {
    // The ascent follows from the size actually used, so comparing it with the ascent at the
    // limits shows which size the layout settled on.
    const TextLayout huge = Lay("a", Box(10, 10, TextAnchor::UpperLeft, 1000000));
    EXPECT_FLOAT_EQ(huge.metrics.ascent, font.Metrics(MaxPixelSize).ascent);
    const TextLayout tiny = Lay("a", Box(10, 10, TextAnchor::UpperLeft, -5));
    EXPECT_FLOAT_EQ(tiny.metrics.ascent, font.Metrics(MinPixelSize).ascent);
}

TEST_F(LayoutTest, LineSpacingStretchesTheGapBetweenBaselines) {
    TextSettings s = Box(100, 100);
    // Spacing stretches the distance between baselines only: 2 × 11 = 22 px from a to b. The last
    // line adds its plain 11 px, so the block is 33 px high, not 44.
    s.lineSpacing = 2.0f;
    const TextLayout layout = Lay("a\nb", s);
    EXPECT_FLOAT_EQ(layout.lines[0].baseline - layout.lines[1].baseline, 22.0f);
    EXPECT_FLOAT_EQ(layout.size.y, 22.0f + 11.0f);
}

// ---------------------------------------------------------------- atlas

namespace {

struct PlacedRect {
    int page, x0, y0, x1, y1;
};

// The right and top edges are exclusive, so rectangles that merely touch do not overlap: one that
// ends at x1 = 20 may sit beside one that starts at x0 = 20. Rectangles on different pages never
// overlap.
bool Overlaps(const PlacedRect& a, const PlacedRect& b) {
    return a.page == b.page && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

TEST(GlyphAtlas, PacksGlyphsWithoutOverlapAndStoresTheirCoverage) {
    BitmapFont font;
    BitmapFont bold(FontStyle::Bold);
    GlyphAtlas atlas(128);  // small pages, so packing spills onto more pages
    std::vector<PlacedRect> rects;
    std::vector<std::pair<const Font*, std::pair<char32_t, int>>> asked;
    const std::u32string chars = U"ABCgjy.,!\u2014\uFFFD0123456789";
    // Four sizes, two faces and 21 characters make 168 glyphs, each with its own place, since size
    // and face are part of what tells glyphs apart.
    for (int px : {10, 21, 33, 52}) {
        for (const Font* f : {static_cast<const Font*>(&font), static_cast<const Font*>(&bold)}) {
            for (char32_t c : chars) {
                const AtlasGlyph& g = atlas.Get(*f, c, px);
                ASSERT_TRUE(g.Drawable());
                const Texture& page = *atlas.Pages()[g.page];
                // Padding is part of the footprint: neighbours never bleed under filtering.
                rects.push_back({g.page, g.x - 1, g.y - 1, g.x + g.box.Width() + 1, g.y + g.box.Height() + 1});
                // The grown rectangle must lie inside the page as well, so a glyph at the page's
                // edge keeps its clear border on that side too.
                ASSERT_GE(rects.back().x0, 0);
                ASSERT_GE(rects.back().y0, 0);
                ASSERT_LE(rects.back().x1, page.Width());
                ASSERT_LE(rects.back().y1, page.Height());
                // Texture coordinates are the glyph's own texel edges divided by the page size,
                // without the padding. A quad drawn with them shows exactly the ink box.
                EXPECT_FLOAT_EQ(g.u0, static_cast<float>(g.x) / page.Width());
                EXPECT_FLOAT_EQ(g.v1, static_cast<float>(g.y + g.box.Height()) / page.Height());
                asked.push_back({f, {c, px}});
            }
        }
    }
    EXPECT_GT(atlas.Pages().size(), 1u) << "the test should have filled a page";
    // Compares every pair. As each rectangle carries its own one-texel border, a pass means that
    // two glyphs on one page are at least two clear texels apart.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            EXPECT_FALSE(Overlaps(rects[i], rects[j])) << "glyphs " << i << " and " << j << " overlap";
        }
    }
    // The texels are the bitmap: white, coverage in alpha, top row of the bitmap
    // at the top of the glyph's block (texture rows run bottom-up).
    const AtlasGlyph& g = atlas.Get(font, U'g', 33);
    // The loop above already asked for this glyph, so the atlas returns its stored entry, and a
    // fresh rasterisation gives the bytes to compare the page with.
    const GlyphBitmap bitmap = font.Rasterize(U'g', 33);
    const Texture& page = *atlas.Pages()[g.page];
    const int h = bitmap.box.Height();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < bitmap.box.Width(); ++col) {
            // Bitmap row 0 is the top row and texture row 0 the bottom one, so row 0 is looked up
            // at g.y + h − 1 and the last row at g.y.
            const Rgba texel = page.GetPixel(g.x + col, g.y + h - 1 - row);
            ASSERT_FLOAT_EQ(texel.a, bitmap.At(col, row) / 255.0f) << col << "," << row;
            ASSERT_FLOAT_EQ(texel.r, 1.0f);
        }
    }
    EXPECT_EQ(page.GetPixel(g.x - 1, g.y - 1), Rgba(1, 1, 1, 0)) << "the padding stays clear";
    // One byte a texel: the coverage itself.
    ASSERT_EQ(page.Format(), PixelFormat::Alpha8);
    EXPECT_EQ(page.ByteSize(), static_cast<std::size_t>(page.Width()) * page.Height());
    EXPECT_EQ(page.Data()[static_cast<std::size_t>(g.y + h - 1) * page.Width() + g.x], bitmap.At(0, 0));
}

TEST(GlyphAtlas, APageSaysHowFarItIsFilledAndNothingLiesAboveThat) {
    BitmapFont font;
    GlyphAtlas atlas(128);
    // Rows past the ones in use are what an upload leaves out: they must be
    // clear, and every glyph with its padding must lie below them.
    auto check = [&atlas](const char* when) {
        for (const std::shared_ptr<Texture>& page : atlas.Pages()) {
            // Rows are counted from the start of the page's data. With one byte per texel, the
            // first unused byte is rows × width: 40 rows in use on a page 128 wide would make it
            // byte 5120.
            const int used = page->RowsInUse();
            ASSERT_LE(used, page->Height()) << when;
            for (std::size_t i = static_cast<std::size_t>(used) * page->Width(); i < page->ByteSize(); ++i)
                ASSERT_EQ(page->Data()[i], 0) << when << ": ink above the rows in use, at byte " << i;
        }
    };
    int firstPageRows = -1;
    for (int px : {12, 30, 44}) {
        for (char32_t c : std::u32string(U"Mosgl0123AQ")) {
            const AtlasGlyph& g = atlas.Get(font, c, px);
            ASSERT_TRUE(g.Drawable());
            // The padding above the glyph counts as used, so an upload limited to these rows also
            // carries the clear border that filtering may touch.
            EXPECT_LE(g.y + g.box.Height() + GlyphAtlas::Padding, atlas.Pages()[g.page]->RowsInUse());
            check("after a glyph");
        }
        // Recorded once, after the 12 px glyphs and before the larger ones, so the checks after
        // the loop compare an early fill level with the final one.
        if (firstPageRows < 0) firstPageRows = atlas.Pages()[0]->RowsInUse();
    }
    // The small glyphs alone leave most of the first page unused; it grows as glyphs come.
    EXPECT_GT(firstPageRows, 0);
    EXPECT_LT(firstPageRows, atlas.Pages()[0]->Height() / 2);
    EXPECT_GT(atlas.Pages()[0]->RowsInUse(), firstPageRows);
}

TEST(GlyphAtlas, ASecondRequestReusesTheGlyph) {
    BitmapFont font;
    GlyphAtlas atlas;
    const AtlasGlyph& first = atlas.Get(font, U'A', 24);
    // The version is noted before the repeated request. If it stays the same, the page was not
    // written to again and needs no new upload.
    const std::uint32_t version = atlas.Pages()[first.page]->Version();
    const std::size_t count = atlas.GlyphCount();
    const AtlasGlyph& again = atlas.Get(font, U'A', 24);
    // Compares addresses, not values: the second request must return the very same entry. The
    // reference from the first call has to stay valid through the later calls, as it is compared
    // again further down.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(atlas.GlyphCount(), count);
    EXPECT_EQ(atlas.Pages()[first.page]->Version(), version) << "nothing new to upload";

    // One pixel more in size is a different glyph with its own entry, not a scaled use of the 24
    // px one.
    const AtlasGlyph& other = atlas.Get(font, U'A', 25);
    EXPECT_NE(&other, &first);
    EXPECT_GT(atlas.Pages()[other.page]->Version(), version) << "a new glyph commits its page";
    // Another face with the same code point and size is its own glyph.
    BitmapFont bold(FontStyle::Bold);
    EXPECT_NE(&atlas.Get(bold, U'A', 24), &first);
}

TEST(GlyphAtlas, BlanksTakeNoSpaceAndHugeGlyphsGetTheirOwnPage) {
    BitmapFont font;
    GlyphAtlas atlas(64);
    const AtlasGlyph& space = atlas.Get(font, U' ', 40);
    // A blank still gets an entry to return, but it must not cause even an empty page to be
    // created.
    EXPECT_FALSE(space.Drawable());
    EXPECT_TRUE(atlas.Pages().empty());

    const AtlasGlyph& small = atlas.Get(font, U'A', 10);
    // Copied by value, because small refers to the atlas's own entry: a later change there would
    // change both sides of the final comparison and go unnoticed.
    const float u0 = small.u0;
    // At 200 px a cell is 20 px, so a letter five cells wide and seven high needs 100 × 140
    // texels, more than a 64 px page can hold.
    const AtlasGlyph& huge = atlas.Get(font, U'W', 200);
    ASSERT_TRUE(huge.Drawable());
    EXPECT_NE(huge.page, small.page);
    EXPECT_GE(atlas.Pages()[huge.page]->Width(), huge.box.Width());
    EXPECT_GE(atlas.Pages()[huge.page]->Height(), huge.box.Height());
    // New glyphs after the big one still go to the shared page, and old UVs hold.
    const AtlasGlyph& next = atlas.Get(font, U'B', 10);
    EXPECT_EQ(next.page, small.page);
    EXPECT_FLOAT_EQ(small.u0, u0);
}

TEST(GlyphAtlas, LayoutWithAnAtlasCarriesUvsThatMatchTheQuads) {
    BitmapFont font;
    GlyphAtlas atlas;
    TextSettings s = Box(300, 100, TextAnchor::MiddleCenter, 28);
    const TextLayout layout = LayoutText("PLAY \xE2\x80\x94 go", s, font, &atlas);
    // Nine characters, two of them spaces, leave seven quads.
    ASSERT_EQ(layout.glyphs.size(), 7u);
    for (const GlyphQuad& q : layout.glyphs) {
        ASSERT_GE(q.page, 0);
        // Pages may differ in size, so the coordinates have to be scaled by the page that this
        // quad names.
        const Texture& page = *atlas.Pages()[q.page];
        // Texel-for-pixel: the quad is exactly as large as its UV rectangle.
        EXPECT_NEAR((q.u1 - q.u0) * page.Width(), q.x1 - q.x0, 1e-3f);
        EXPECT_NEAR((q.v1 - q.v0) * page.Height(), q.y1 - q.y0, 1e-3f);
    }
    // The same text again adds nothing to the atlas.
    const std::size_t count = atlas.GlyphCount();
    // Called only for its effect on the atlas, so the returned layout is not used.
    LayoutText("PLAY \xE2\x80\x94 go", s, font, &atlas);
    EXPECT_EQ(atlas.GlyphCount(), count);
}

// ---------------------------------------------------------------- discovery

TEST(FontLibrary, AMissingFontFileFallsBackWithOneMessage) {
    std::ostringstream messages;
    // An empty bold path means that no bold file is wanted and is not reported on its own, so the
    // single line expected below is about the regular face.
    auto library = FontLibrary::FromFiles("/nonexistent/mossglade/DejaVuSans.ttf", "", messages);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->UsingFallback());
    EXPECT_TRUE(library->Face(FontStyle::Normal).IsFallback());
    EXPECT_TRUE(library->Face(FontStyle::Bold).IsFallback());
    EXPECT_EQ(CountLines(messages.str()), 1) << messages.str();
    EXPECT_NE(messages.str().find("/nonexistent/mossglade/DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(messages.str().find("fallback"), std::string::npos);
    // The fallback still lays text out into its atlas.
    const TextLayout layout = library->Layout("PLAY", Box(200, 60, TextAnchor::MiddleCenter, 44));
    EXPECT_EQ(layout.glyphs.size(), 4u);
    EXPECT_FALSE(library->Atlas().Pages().empty());
}

TEST(FontLibrary, DamagedFontFilesAreRefusedBeforeParsing) {
    const fs::path dir = ScratchDir("damaged");
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"empty.ttf", {}},
        {"text.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!', '!', '!'}},
        // A valid header whose only table claims 4000 bytes past a 28-byte file.
        {"truncated.ttf", {0, 1, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 'c', 'm', 'a', 'p', 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 15, 160}},
        // Tables all inside the file, but not the ones a font needs.
        {"tableless.ttf", {0, 1, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 'z', 'z', 'z', 'z', 0, 0, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0}},
    };
    // On a machine without DejaVu the four handmade files above still run, and only the shortened
    // real font is left out.
    if (fs::exists(SystemRegular)) {
        // A real font cut short: the directory now points past the end.
        std::ifstream in(SystemRegular, std::ios::binary);
        std::vector<std::uint8_t> head(4096);
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        files.push_back({"cut.ttf", head});
    }
    // However a file is damaged, the outcome is the same: the built-in face draws, and one line
    // names the file.
    for (const auto& [name, bytes] : files) {
        WriteBytes(dir / name, bytes);
        std::ostringstream messages;
        auto library = FontLibrary::FromFiles((dir / name).string(), "", messages);
        EXPECT_TRUE(library->UsingFallback()) << name;
        EXPECT_EQ(CountLines(messages.str()), 1) << name << ": " << messages.str();
        EXPECT_NE(messages.str().find(name), std::string::npos) << messages.str();
    }
}

// Faces handed over as bytes (the web page builds its own into the program)
// take the same paths as files: both faces used, a bad bold gives way to the
// regular face, a bad or empty regular to the built-in one, each said once
// under the name the caller gave.
TEST(FontLibrary, FacesGivenAsBytesAreUsedOrFallBackLikeFiles) {
    if (!fs::exists(SystemRegular) || !fs::exists(SystemBold)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::vector<std::uint8_t> regular = ReadBytes(SystemRegular);
    const std::vector<std::uint8_t> bold = ReadBytes(SystemBold);
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!'};
    const std::vector<std::uint8_t> none;
    struct Case {
        const char* what;
        // The cases refer to the vectors above instead of copying whole fonts, so those vectors
        // must outlive the table.
        const std::vector<std::uint8_t>& regular;
        const std::vector<std::uint8_t>& bold;
        bool regularIsFallback;
        bool boldIsFallback;
        const char* named;  // the face a message names, or nullptr for no message
    };
    // The regular face decides: when it is bad, a good bold is not kept beside the built-in face,
    // and both styles fall back. A bold that is empty counts as not given and passes silently,
    // while one with unusable bytes is reported, and the regular face then draws bold text.
    const Case cases[] = {
        {"both faces", regular, bold, false, false, nullptr},
        {"no bold: the regular face draws bold text", regular, none, false, false, nullptr},
        {"a damaged bold", regular, junk, false, false, "bold-face"},
        {"a damaged regular", junk, bold, true, true, "regular-face"},
        {"an empty regular", none, bold, true, true, "regular-face"},
    };
    for (const Case& c : cases) {
        std::string messages;
        auto library = FontLibrary::FromBytes(c.regular, c.bold, "regular-face", "bold-face", messages);
        ASSERT_NE(library, nullptr) << c.what;
        EXPECT_EQ(library->Face(FontStyle::Normal).IsFallback(), c.regularIsFallback) << c.what;
        EXPECT_EQ(library->Face(FontStyle::Bold).IsFallback(), c.boldIsFallback) << c.what;
        if (c.named == nullptr) {
            EXPECT_EQ(messages, "") << c.what;
        } else {
            EXPECT_EQ(CountLines(messages), 1) << c.what << ": " << messages;
            EXPECT_NE(messages.find(c.named), std::string::npos) << c.what << ": " << messages;
        }
        // Text lays out in whatever faces were kept.
        EXPECT_EQ(library->Layout("PLAY", Box(200, 60, TextAnchor::MiddleCenter, 44)).glyphs.size(), 4u) << c.what;
    }
    // The bold face really is the bold one: its glyphs are wider than the regular's.
    std::string messages;
    auto library = FontLibrary::FromBytes(regular, bold, "regular-face", "bold-face", messages);
    // The two settings differ only in style, so a difference in measured width can come only from
    // the face that was chosen.
    TextSettings plain = Box(400, 60, TextAnchor::MiddleLeft, 44);
    TextSettings heavy = plain;
    heavy.style = FontStyle::Bold;
    EXPECT_GT(library->Measure("MOSSGLADE", heavy).size.x, library->Measure("MOSSGLADE", plain).size.x);
}

TEST(FontLibrary, AFifoOrAFolderNamedLikeTheFontIsRefusedWithoutWaiting) {
    const fs::path fifoDir = ScratchDir("fifo");
    // Opening this for reading in the ordinary way would wait for a writer that never comes, and
    // the test would hang.
    ASSERT_EQ(::mkfifo((fifoDir / std::string(FontLibrary::RegularFileName)).c_str(), 0600), 0);
    const fs::path folderDir = ScratchDir("folder");
    fs::create_directory(folderDir / std::string(FontLibrary::RegularFileName));
    for (const fs::path& dir : {fifoDir, folderDir}) {
        std::ostringstream messages;
        auto library = FontLibrary::FromFolders({dir.string()}, messages);
        EXPECT_TRUE(library->UsingFallback()) << dir;
        const std::string text = messages.str();
        EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
        EXPECT_NE(text.find("built-in fallback font"), std::string::npos) << text;
        // The first and the last match are at the same place only if the phrase occurs once. The
        // earlier check that it occurs at all rules out the case where both searches find nothing.
        EXPECT_EQ(text.find("not a regular file"), text.rfind("not a regular file")) << "said once: " << text;
    }
}

TEST(FontLibrary, AFolderWithoutTheFontFallsBackAndSaysWhatToInstall) {
    const fs::path dir = ScratchDir("nofont");
    std::ostringstream messages;
    auto library = FontLibrary::FromFolders({dir.string()}, messages);
    EXPECT_TRUE(library->UsingFallback());
    EXPECT_EQ(CountLines(messages.str()), 1) << messages.str();
    EXPECT_NE(messages.str().find(dir.string()), std::string::npos);
    EXPECT_NE(messages.str().find("fonts-dejavu-core"), std::string::npos);
}

TEST(FontLibrary, TheDefaultCanBeForcedToTheBuiltInFace) {
    // The default library is shared by the whole process. Holding it here keeps it alive while
    // another takes its place, so that it can be put back for the tests that run later.
    auto saved = FontLibrary::DefaultShared();
    FontLibrary::SetDefault(FontLibrary::BuiltIn());
    EXPECT_TRUE(FontLibrary::Default().UsingFallback());
    EXPECT_NE(FontLibrary::Default().Id(), saved->Id()) << "every library has its own identity";
    // The checks above are EXPECTs, which do not leave the function on failure, so this line is
    // reached and the default restored either way.
    FontLibrary::SetDefault(saved);
    EXPECT_EQ(FontLibrary::Default().Id(), saved->Id());
}

// ---------------------------------------------------------------- DejaVu through FreeType (and stb_truetype)

class DejaVuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests on this fixture read both
        // files without checking for them again.
        if (!fs::exists(SystemRegular) || !fs::exists(SystemBold)) {
            GTEST_SKIP() << "DejaVu Sans is not installed (" << SystemRegular
                         << "); install fonts-dejavu-core to run the TrueType checks";
        }
    }
};

TEST_F(DejaVuTest, LoadsAndMeasuresLikeATypeface) {
    std::string error;
    auto font = TrueTypeFont::Load(SystemRegular, error);
    ASSERT_NE(font, nullptr) << error;
    auto bold = TrueTypeFont::Load(SystemBold, error);
    ASSERT_NE(bold, nullptr) << error;
    EXPECT_FALSE(font->IsFallback());
    // Load returns a general font pointer, so the cast is what shows which library is behind it.
    EXPECT_NE(dynamic_cast<const FreeTypeFont*>(font.get()), nullptr) << "the desktop reads fonts with FreeType";

    const LineMetrics m = font->Metrics(30);
    // The face's values are in units of 2048 to the em: at 30 px the ascent is about 27.85 and the
    // descent about 7.08. The narrow margin also shows that they are not rounded to whole pixels,
    // since 28 and 7 would both fail.
    EXPECT_NEAR(m.ascent, 30.0f * 1901 / 2048, 0.05f);
    EXPECT_NEAR(m.descent, 30.0f * 483 / 2048, 0.05f);
    EXPECT_TRUE(font->HasGlyph(U'\u2014'));
    EXPECT_FALSE(font->HasGlyph(0x10FFFD)) << "private-use plane is empty";
    EXPECT_GT(font->Advance(U'M', 30), font->Advance(U'i', 30));
    EXPECT_GT(bold->Advance(U'A', 30), font->Advance(U'A', 30));
    EXPECT_NEAR(font->Advance(U'\u2014', 30), 30.0f, 0.5f) << "an em dash is one em";

    const GlyphBox a = font->Box(U'A', 30);
    EXPECT_GE(a.bottom, -1);
    // 30 × 0.729 is about 21.9, and the margin leaves room for a box that lies on whole pixels.
    EXPECT_NEAR(a.top, 30 * 0.729, 1.5) << "cap height";
    const GlyphBitmap bitmap = font->Rasterize(U'A', 30);
    // One coverage byte for each pixel of the box. This is an ASSERT because the maximum taken
    // next needs at least one byte.
    ASSERT_EQ(bitmap.coverage.size(), static_cast<std::size_t>(a.Width() * a.Height()));
    EXPECT_EQ(*std::max_element(bitmap.coverage.begin(), bitmap.coverage.end()), 255);
    EXPECT_TRUE(font->Box(U' ', 30).Empty());
}

// The desktop (FreeType) and the web page (stb_truetype) must lay every label
// out alike: same line metrics, advances, kerning and glyph boxes to the last
// bit. Coverage comes from two rasterisers: stb cuts curves into chords up to
// a third of a pixel inside the true curve, FreeType follows them closely, so
// edge pixels differ a little but the ink and its place agree.
TEST_F(DejaVuTest, FreeTypeLaysTextOutExactlyAsStbTrueType) {
    for (const std::string& path : {SystemRegular, SystemBold}) {
        std::string error;
        auto ft = FreeTypeFont::FromBytes(ReadBytes(path), path, error);
        ASSERT_NE(ft, nullptr) << error;
        auto stb = StbFont::FromBytes(ReadBytes(path), path, error);
        ASSERT_NE(stb, nullptr) << error;
        const std::vector<char32_t> chars = GameCharacters();
        for (int size : {10, 17, 24, 28, 44, 84}) {
            const LineMetrics a = ft->Metrics(size), b = stb->Metrics(size);
            // Exact comparison of floats is intended here and below: a difference in the last bit
            // could move a line break in one build and not in the other.
            EXPECT_EQ(a.ascent, b.ascent);
            EXPECT_EQ(a.descent, b.descent);
            EXPECT_EQ(a.lineGap, b.lineGap);
            // Ink is summed over all characters at one size and compared as a ratio, which must
            // stay within 2 percent. The worst single pixel is tracked as well, because a shifted
            // edge could leave the totals equal.
            double inkFt = 0, inkStb = 0;
            int worst = 0;
            for (char32_t c : chars) {
                const std::string what = path + " U+" + std::to_string(static_cast<unsigned>(c)) + " at " +
                                         std::to_string(size);
                ASSERT_EQ(ft->HasGlyph(c), stb->HasGlyph(c)) << what;
                ASSERT_EQ(ft->Advance(c, size), stb->Advance(c, size)) << what;
                const GlyphBox fb = ft->Box(c, size), sb = stb->Box(c, size);
                ASSERT_TRUE(fb.left == sb.left && fb.bottom == sb.bottom && fb.right == sb.right && fb.top == sb.top)
                    << what;
                const GlyphBitmap fr = ft->Rasterize(c, size), sr = stb->Rasterize(c, size);
                // The loop below indexes both bitmaps by the length of the first, so unequal
                // lengths must stop the test here.
                ASSERT_EQ(fr.coverage.size(), sr.coverage.size()) << what;
                for (std::size_t i = 0; i < fr.coverage.size(); ++i) {
                    inkFt += fr.coverage[i];
                    inkStb += sr.coverage[i];
                    // The bytes widen to int before the subtraction, so a negative difference is
                    // kept and its absolute value is right. Of 255 levels, 128 is about half a
                    // pixel of coverage.
                    worst = std::max(worst, std::abs(fr.coverage[i] - sr.coverage[i]));
                }
            }
            EXPECT_NEAR(inkFt / inkStb, 1.0, 0.02) << path << " at " << size;
            EXPECT_LT(worst, 128) << path << " at " << size << ": an edge is out of place by half a pixel";
            // Tries every ordered pair of the 95 printable characters, 9025 at each size, because
            // the kerning of a pair depends on which letter comes first.
            for (char32_t l = 0x20; l <= 0x7E; ++l) {
                for (char32_t r = 0x20; r <= 0x7E; ++r) {
                    ASSERT_EQ(ft->Kerning(l, r, size), stb->Kerning(l, r, size))
                        << path << " '" << static_cast<char>(l) << static_cast<char>(r) << "' at " << size;
                }
            }
        }
        // Without this, the comparison above would also pass if both readers reported no kerning
        // at all. Negative means that the V moves closer to the A.
        EXPECT_LT(ft->Kerning(U'A', U'V', 30), 0.0f) << "DejaVu kerns AV";
    }
}

// A damaged font either loads and then measures and draws every character the
// game shows (the sanitizer build checks no byte outside it is read), or it is
// refused with one message and the built-in face draws.
TEST_F(DejaVuTest, DamagedCopiesLoadAndDrawOrFallBackWithOneMessage) {
    const fs::path dir = ScratchDir("damaged-dejavu");
    const std::vector<char32_t> chars = GameCharacters();
    const std::u32string all(chars.begin(), chars.end());
    std::string utf8;
    // Layout takes UTF-8, so the character list is encoded once here and used for every damaged
    // copy.
    for (char32_t c : all) utf8 += EncodeUtf8(c);
    int refused = 0;
    for (const auto& [name, bytes] : damaged_fonts::Make(ReadBytes(SystemRegular))) {
        WriteBytes(dir / name, bytes);
        std::ostringstream messages;
        auto library = FontLibrary::FromFiles((dir / name).string(), "", messages);
        // A copy must end in one of two ways: refused, with one line that names it, or kept
        // without a word.
        if (library->UsingFallback()) {
            ++refused;
            EXPECT_EQ(CountLines(messages.str()), 1) << name << ": " << messages.str();
            EXPECT_NE(messages.str().find(name), std::string::npos) << messages.str();
        } else {
            EXPECT_TRUE(messages.str().empty()) << name << ": " << messages.str();
        }
        for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
            // Every copy is laid out, refused or not, since the layout has to work with whichever
            // face was left. No bold file is given, so the bold style runs on the same face as the
            // normal one.
            for (int size : {12, 30, 84}) {
                TextSettings s = Box(1920, 1080, TextAnchor::UpperLeft, size);
                s.style = style;
                const TextLayout layout = library->Layout(utf8, s);
                EXPECT_TRUE(std::isfinite(layout.size.x) && std::isfinite(layout.size.y)) << name;
            }
        }
        // A face that is kept draws the game's own characters; one that
        // loads and leaves them blank is refused like a damaged one.
        if (!library->UsingFallback())
            EXPECT_TRUE(TrueTypeFont::DrawsTheGamesCharacters(library->Face(FontStyle::Normal))) << name;
        // These kinds of damage must be refused. A copy with any other damage may go either way,
        // as long as it passes the checks above.
        const bool mustRefuse = name.starts_with("truncated") || name == "garbage.ttf" ||
                                name == "directory-outside.ttf" || name == "em-zero.ttf" ||
                                name == "outlines-empty.ttf" || name == "glyf-zeroed.ttf";
        if (mustRefuse) EXPECT_TRUE(library->UsingFallback()) << name;
    }
    // Guards against a run that passes only because hardly any copy was damaged enough to be
    // refused.
    EXPECT_GE(refused, 4);
}

TEST_F(DejaVuTest, SystemDiscoveryFindsBothFacesSilently) {
    std::ostringstream messages;
    auto library = FontLibrary::FromSystem(messages);
    EXPECT_FALSE(library->UsingFallback());
    EXPECT_TRUE(messages.str().empty()) << messages.str();
    // Different descriptions show that the bold style has its own file and is not served by the
    // regular face.
    EXPECT_NE(library->Face(FontStyle::Normal).Describe(), library->Face(FontStyle::Bold).Describe());

    TextSettings s = Box(1728, 238, TextAnchor::MiddleCenter, 84);
    s.style = FontStyle::Bold;
    const TextLayout title = library->Layout("MOSSGLADE", s);
    ASSERT_EQ(title.lines.size(), 1u);
    EXPECT_EQ(title.glyphs.size(), 9u);
    // The limit is 84 × 9 / 2 = 378 px: nine bold capitals must advance by more than half an em on
    // average, which a title laid out at a much smaller size would not reach.
    EXPECT_GT(title.size.x, 84.0f * 9 * 0.5f);
    for (const GlyphQuad& q : title.glyphs) EXPECT_GE(q.page, 0);

    // The tagline's second line carries the em dash and fits a 1613 px box.
    TextSettings tag = Box(1613, 194, TextAnchor::MiddleCenter, 28);
    // Two lines are expected because the text has one newline, so neither half may wrap in this
    // box.
    const TextLayout tagline = library->Layout(
        "Tobble the sprout knight defends the garden.\nMove to dodge \xE2\x80\x94 stand still to shoot!", tag);
    ASSERT_EQ(tagline.lines.size(), 2u);
    EXPECT_NE(tagline.lines[1].text.find(U'\u2014'), std::u32string::npos);
    EXPECT_TRUE(tagline.lines[1].drawn);
}

TEST_F(DejaVuTest, AFolderWithOnlyTheRegularFaceUsesItForBold) {
    const fs::path dir = ScratchDir("regularonly");
    // The link stands in for an installed file, so this test also needs the search to follow links
    // to regular files.
    fs::create_symlink(SystemRegular, dir / std::string(FontLibrary::RegularFileName));
    std::ostringstream messages;
    auto library = FontLibrary::FromFolders({dir.string()}, messages);
    EXPECT_FALSE(library->UsingFallback());
    // A folder search looks for the bold file by name and reports that it is absent, unlike an
    // empty bold path given to FromFiles, which passes silently.
    EXPECT_EQ(CountLines(messages.str()), 1) << messages.str();
    EXPECT_NE(messages.str().find("DejaVuSans-Bold.ttf"), std::string::npos);
    // Equal advances for the same letter show that both styles are drawn by the one face that was
    // found. Where a true bold is loaded, its A is wider.
    EXPECT_FLOAT_EQ(library->Face(FontStyle::Bold).Advance(U'A', 30),
                    library->Face(FontStyle::Normal).Advance(U'A', 30));
}
