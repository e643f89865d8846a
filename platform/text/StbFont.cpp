/*
 * Measures and draws glyphs with stb_truetype behind the same kind of interface as the FreeType
 * version. FromBytes screens the file with SfntTables, moves the bytes into Impl and lets stb set
 * up its font info over them. The remaining methods query that info by codepoint and scale font
 * units with ScaleFor. Rasterize relies on Box for its dimensions.
 */
#include "platform/text/StbFont.h"

#include "platform/text/SfntTables.h"

// The one translation unit that compiles stb_truetype; static so no other
// library's copy can clash with ours at link time.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

// info holds a pointer into bytes, so the vector must stay unchanged for as long as the font is
// used.
struct StbFont::Impl {
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
};

StbFont::StbFont(std::unique_ptr<Impl> i, std::string n) : impl(std::move(i)), name(std::move(n)) {}

StbFont::~StbFont() = default;

std::unique_ptr<StbFont> StbFont::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                            std::string& error) {
    // Used for checking only and dropped on return. It runs before stb sees the file, because
    // stb_truetype does not range-check the offsets it follows, and before the move below, while
    // bytes still holds the data.
    SfntTables tables;
    if (!tables.Open(bytes, error)) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    if (!stbtt_InitFont(&impl->info, impl->bytes.data(), 0)) {
        error = "font tables are missing or damaged";
        return nullptr;
    }
    // A face that cannot show a plain letter is no use for the game's screens.
    if (stbtt_FindGlyphIndex(&impl->info, 'A') == 0 || stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f) <= 0.0f) {
        error = "font has no Latin letters";
        return nullptr;
    }
    return std::unique_ptr<StbFont>(new StbFont(std::move(impl), name));
}

float StbFont::ScaleFor(int pixelSize) const {
    return stbtt_ScaleForMappingEmToPixels(&impl->info, static_cast<float>(ClampPixelSize(pixelSize)));
}

LineMetrics StbFont::Metrics(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
    const float s = ScaleFor(pixelSize);
    return {static_cast<float>(ascent) * s, static_cast<float>(-descent) * s, static_cast<float>(gap) * s};
}

bool StbFont::HasGlyph(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl->info, static_cast<int>(codepoint)) != 0;
}

float StbFont::Advance(char32_t codepoint, int pixelSize) const {
    int advance = 0, bearing = 0;
    // A codepoint the font lacks maps to glyph 0, so its advance is that of the missing glyph. The
    // bearing is required by the call but not used.
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * ScaleFor(pixelSize);
}

float StbFont::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const int kern = stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(kern) * ScaleFor(pixelSize);
}

GlyphBox StbFont::Box(char32_t codepoint, int pixelSize) const {
    const float s = ScaleFor(pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl->info, static_cast<int>(codepoint), s, s, &x0, &y0, &x1, &y1);
    // stb measures y downwards from the baseline; ours points up.
    GlyphBox box{x0, -y1, x1, -y0};
    // A glyph over the limit is reported as empty, so Rasterize returns before allocating anything
    // for it.
    if (box.Empty() || !WithinGlyphLimit(box, pixelSize)) return {};
    return box;
}

GlyphBitmap StbFont::Rasterize(char32_t codepoint, int pixelSize) const {
    GlyphBitmap bitmap;
    bitmap.box = Box(codepoint, pixelSize);
    if (bitmap.box.Empty()) return bitmap;
    const int w = bitmap.box.Width();
    const int h = bitmap.box.Height();
    bitmap.coverage.assign(static_cast<std::size_t>(w) * h, 0);
    const float s = ScaleFor(pixelSize);
    // The scale must match the one Box used, or the outline would not fit the w by h buffer. The
    // second w is the stride: rows are packed without gaps, top row first.
    stbtt_MakeCodepointBitmap(&impl->info, bitmap.coverage.data(), w, h, w, s, s, static_cast<int>(codepoint));
    return bitmap;
}
