/*
 * Wraps a FreeType face so that text can be measured in pixels and turned into 8-bit coverage.
 * FromBytes checks the bytes with SfntTables first, then opens FreeType on the same buffer.
 * Vertical metrics, kerning and TrueType boxes come from the tables, while the character map,
 * advances and outlines come from FreeType. A codepoint becomes a glyph index, font-unit values
 * are multiplied by ScaleFor, and Rasterize fills the box that Box reports. Without
 * MG_HAVE_FREETYPE the same methods are stubs and FromBytes returns null.
 */
#include "platform/text/FreeTypeFont.h"

#if defined(MG_HAVE_FREETYPE)

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include "platform/text/SfntTables.h"

namespace {

// Glyphs are loaded in font units, outline only: no scaling, no hinting
// program, no embedded bitmaps.
constexpr FT_Int32 OutlineLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;

}  // namespace

// Both tables and face point into bytes, so the vector must not change or be freed while they are
// in use. Impl lives on the heap, so handing over its unique_ptr leaves those pointers valid.
struct FreeTypeFont::Impl {
    std::vector<std::uint8_t> bytes;  // FreeType reads a memory face in place
    SfntTables tables;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face belongs to the library, so it goes first. This body runs before the members are
    // destroyed, so bytes still exists while FreeType closes the face. The null checks cover a
    // FromBytes that gave up halfway.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // Index 0 is the font's missing-glyph entry, so callers read 0 as "not in this font". Values
    // past the Unicode range get the same answer without a lookup.
    unsigned GlyphOf(char32_t codepoint) const {
        if (codepoint > 0x10FFFF) return 0;
        return FT_Get_Char_Index(face, static_cast<FT_ULong>(codepoint));
    }
};

FreeTypeFont::FreeTypeFont(std::unique_ptr<Impl> i, std::string n) : impl(std::move(i)), name(std::move(n)) {}

FreeTypeFont::~FreeTypeFont() = default;

std::unique_ptr<FreeTypeFont> FreeTypeFont::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                                      std::string& error) {
    auto impl = std::make_unique<Impl>();
    // The move comes before Open because tables keeps a view of the buffer it is given.
    impl->bytes = std::move(bytes);
    if (!impl->tables.Open(impl->bytes, error)) return nullptr;
    if (FT_Init_FreeType(&impl->library) != 0) {
        error = "FreeType could not start";
        return nullptr;
    }
    if (FT_New_Memory_Face(impl->library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0,
                           &impl->face) != 0) {
        // Keeps ~Impl from calling FT_Done_Face after an open that failed.
        impl->face = nullptr;
        error = "font tables are missing or damaged";
        return nullptr;
    }
    if (!FT_IS_SFNT(impl->face) || !FT_IS_SCALABLE(impl->face)) {
        error = "not a TrueType outline font";
        return nullptr;
    }
    if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0) {
        error = "font has no Unicode character map";
        return nullptr;
    }
    // A face that cannot show a plain letter is no use for the game's screens.
    const unsigned a = impl->GlyphOf(U'A');
    if (a == 0 || FT_Load_Glyph(impl->face, a, OutlineLoad) != 0 ||
        impl->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        error = "font has no Latin letters";
        return nullptr;
    }
    return std::unique_ptr<FreeTypeFont>(new FreeTypeFont(std::move(impl), name));
}

// Pixels per font unit: 16 pixels on a 2048-unit em gives 1/128. Open refuses an em below 16
// units, so the divisor is never zero.
float FreeTypeFont::ScaleFor(int pixelSize) const {
    return static_cast<float>(ClampPixelSize(pixelSize)) / static_cast<float>(impl->tables.UnitsPerEm());
}

LineMetrics FreeTypeFont::Metrics(int pixelSize) const {
    const SfntTables::VerticalMetrics v = impl->tables.Vertical();
    const float s = ScaleFor(pixelSize);
    // The stored descent is negative below the baseline and is returned as a positive distance:
    // -512 units at scale 1/128 become 4 pixels.
    return {static_cast<float>(v.ascent) * s, static_cast<float>(-v.descent) * s, static_cast<float>(v.lineGap) * s};
}

bool FreeTypeFont::HasGlyph(char32_t codepoint) const { return impl->GlyphOf(codepoint) != 0; }

float FreeTypeFont::Advance(char32_t codepoint, int pixelSize) const {
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE makes FreeType answer in font units instead of 16.16 pixels, so ScaleFor is
    // applied here. An advance of 1024 at scale 1/128 is 8 pixels.
    if (FT_Get_Advance(impl->face, impl->GlyphOf(codepoint), OutlineLoad, &advance) != 0) return 0.0f;
    // In font units the advance is a 16-bit value.
    return static_cast<float>(static_cast<int>(std::clamp<FT_Fixed>(advance, -32768, 32767))) * ScaleFor(pixelSize);
}

float FreeTypeFont::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const int kern = impl->tables.KernAdvance(static_cast<int>(impl->GlyphOf(left)), static_cast<int>(impl->GlyphOf(right)));
    return static_cast<float>(kern) * ScaleFor(pixelSize);
}

// Box and Rasterize both take their box from here, so measured and drawn extents agree. An empty
// box stands for a blank glyph, a failed load or a size over the limit.
GlyphBox FreeTypeFont::BoxOfGlyph(unsigned glyph, int pixelSize) const {
    SfntTables::Box b;
    if (impl->tables.HasGlyf()) {
        if (!impl->tables.GlyphBox(static_cast<int>(glyph), b)) return {};
    } else {
        // CFF outlines carry no box: take the outline's control box.
        if (FT_Load_Glyph(impl->face, glyph, OutlineLoad) != 0 ||
            impl->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || impl->face->glyph->outline.n_points == 0) {
            return {};
        }
        FT_BBox cbox;
        // A control box also spans off-curve points, so it can be larger than the ink but does not
        // cut it off.
        FT_Outline_Get_CBox(&impl->face->glyph->outline, &cbox);
        auto unit = [](FT_Pos v) { return static_cast<int>(std::clamp<FT_Pos>(v, -32768, 32767)); };
        b = {unit(cbox.xMin), unit(cbox.yMin), unit(cbox.xMax), unit(cbox.yMax)};
    }
    // Whole pixels touched by the box at this scale, measured y down as the
    // glyph bitmap's rows run, then turned y up.
    const float s = ScaleFor(pixelSize);
    // Rounding outwards keeps partly covered edge pixels. At scale 1/128, a box from -410 to 1434
    // units gives y0 = floor(-11.2) = -12 and y1 = ceil(3.2) = 4, which turns into bottom -4 and
    // top 12.
    const int x0 = static_cast<int>(std::floor(static_cast<float>(b.x0) * s + 0.0f));
    const int y0 = static_cast<int>(std::floor(static_cast<float>(-b.y1) * s + 0.0f));
    const int x1 = static_cast<int>(std::ceil(static_cast<float>(b.x1) * s + 0.0f));
    const int y1 = static_cast<int>(std::ceil(static_cast<float>(-b.y0) * s + 0.0f));
    const GlyphBox box{x0, -y1, x1, -y0};
    if (box.Empty() || !WithinGlyphLimit(box, pixelSize)) return {};
    return box;
}

GlyphBox FreeTypeFont::Box(char32_t codepoint, int pixelSize) const {
    return BoxOfGlyph(impl->GlyphOf(codepoint), pixelSize);
}

GlyphBitmap FreeTypeFont::Rasterize(char32_t codepoint, int pixelSize) const {
    GlyphBitmap bitmap;
    const unsigned glyph = impl->GlyphOf(codepoint);
    bitmap.box = BoxOfGlyph(glyph, pixelSize);
    if (bitmap.box.Empty()) return bitmap;
    const int w = bitmap.box.Width();
    const int h = bitmap.box.Height();
    // Zeroed before the outline is loaded, so the early returns below still give a buffer that
    // matches the box, just blank.
    bitmap.coverage.assign(static_cast<std::size_t>(w) * h, 0);
    if (FT_Load_Glyph(impl->face, glyph, OutlineLoad) != 0) return bitmap;
    FT_GlyphSlot slot = impl->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return bitmap;

    // Scale the outline from font units to pixels with the same float scale
    // the metrics use, placed so the box's bottom-left corner is (0, 0), in
    // FreeType's 26.6 fixed point. Points far outside are pulled in to a
    // margin around the bitmap (what lies outside is clipped anyway).
    const float s = ScaleFor(pixelSize);
    const double left = bitmap.box.left;
    const double bottom = bitmap.box.bottom;
    // In 26.6 units, 64 to the pixel. A 10 by 12 bitmap allows 4 * 22 + 64 = 152 pixels, or 9728
    // units, either way.
    const double limit = 64.0 * (4.0 * (w + h) + 64.0);
    FT_Outline& outline = slot->outline;
    for (int i = 0; i < outline.n_points; ++i) {
        // The points are rewritten in the face's shared glyph slot, which the next FT_Load_Glyph
        // refills. Calls on one font must therefore not overlap, even though the method is const.
        FT_Vector& p = outline.points[i];
        // With scale 1/128 and left 1, a point at 300 units lies at 2.34375 pixels, 1.34375 from
        // the edge, and becomes 86.
        const double x = (static_cast<double>(static_cast<float>(p.x) * s) - left) * 64.0;
        const double y = (static_cast<double>(static_cast<float>(p.y) * s) - bottom) * 64.0;
        p.x = static_cast<FT_Pos>(std::lround(std::clamp(x, -limit, limit)));
        p.y = static_cast<FT_Pos>(std::lround(std::clamp(y, -limit, limit)));
    }
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.rows = static_cast<unsigned>(h);
    target.width = static_cast<unsigned>(w);
    target.pitch = w;  // positive: the first row is the top one, as ours
    target.buffer = bitmap.coverage.data();
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    // A failed render may have written some rows already, so the buffer is wiped to leave a blank
    // glyph instead of a partial one.
    if (FT_Outline_Get_Bitmap(impl->library, &outline, &target) != 0) {
        std::fill(bitmap.coverage.begin(), bitmap.coverage.end(), std::uint8_t{0});
    }
    return bitmap;
}

#else

// The type must be complete here so that the defaulted destructor can delete through the
// unique_ptr.
struct FreeTypeFont::Impl {};
FreeTypeFont::~FreeTypeFont() = default;
std::unique_ptr<FreeTypeFont> FreeTypeFont::FromBytes(std::vector<std::uint8_t>, const std::string&,
                                                      std::string& error) {
    error = "this build reads no font files with FreeType";
    return nullptr;
}
LineMetrics FreeTypeFont::Metrics(int) const { return {}; }
bool FreeTypeFont::HasGlyph(char32_t) const { return false; }
float FreeTypeFont::Advance(char32_t, int) const { return 0.0f; }
float FreeTypeFont::Kerning(char32_t, char32_t, int) const { return 0.0f; }
GlyphBox FreeTypeFont::Box(char32_t, int) const { return {}; }
GlyphBitmap FreeTypeFont::Rasterize(char32_t, int) const { return {}; }

#endif
