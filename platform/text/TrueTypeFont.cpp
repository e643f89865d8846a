#include "platform/text/TrueTypeFont.h"

#include <fstream>
#include <iterator>

// The one translation unit that compiles stb_truetype; static so no other
// library's copy can clash with ours at link time.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

struct TrueTypeFont::Impl {
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
};

namespace {

std::uint32_t ReadU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

std::uint16_t ReadU16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// A single-face TrueType/OpenType file whose every table lies inside the file.
bool TableDirectoryIsSound(const std::vector<std::uint8_t>& b, std::string& error) {
    constexpr std::size_t headerBytes = 12;
    constexpr std::size_t recordBytes = 16;
    if (b.size() < headerBytes) {
        error = "file too short to be a font";
        return false;
    }
    const std::uint32_t tag = ReadU32(b, 0);
    const bool trueType = tag == 0x00010000u || tag == 0x74727565u /* 'true' */;
    const bool openType = tag == 0x4F54544Fu /* 'OTTO' */;
    if (!trueType && !openType) {
        error = "not a TrueType font file";
        return false;
    }
    const std::size_t tables = ReadU16(b, 4);
    if (tables == 0 || headerBytes + tables * recordBytes > b.size()) {
        error = "font table directory is damaged";
        return false;
    }
    for (std::size_t t = 0; t < tables; ++t) {
        const std::size_t rec = headerBytes + t * recordBytes;
        const std::uint64_t offset = ReadU32(b, rec + 8);
        const std::uint64_t length = ReadU32(b, rec + 12);
        if (offset + length > b.size()) {
            error = "font file is truncated (a table lies past the end)";
            return false;
        }
    }
    return true;
}

}  // namespace

TrueTypeFont::TrueTypeFont(std::unique_ptr<Impl> i, std::string n)
    : impl(std::move(i)), name(std::move(n)) {}

TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > MaxFileBytes) {
        error = size <= 0 ? path + " is empty or unreadable" : path + " is too large for a font";
        return nullptr;
    }
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (in.gcount() != size) {
        error = "cannot read " + path;
        return nullptr;
    }
    auto font = FromBytes(std::move(bytes), path, error);
    if (!font) error = path + ": " + error;
    return font;
}

std::unique_ptr<TrueTypeFont> TrueTypeFont::FromBytes(std::vector<std::uint8_t> bytes,
                                                      const std::string& name, std::string& error) {
    if (!TableDirectoryIsSound(bytes, error)) return nullptr;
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
    return std::unique_ptr<TrueTypeFont>(new TrueTypeFont(std::move(impl), name));
}

float TrueTypeFont::ScaleFor(int pixelSize) const {
    return stbtt_ScaleForMappingEmToPixels(&impl->info, static_cast<float>(ClampPixelSize(pixelSize)));
}

LineMetrics TrueTypeFont::Metrics(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
    const float s = ScaleFor(pixelSize);
    return {static_cast<float>(ascent) * s, static_cast<float>(-descent) * s, static_cast<float>(gap) * s};
}

bool TrueTypeFont::HasGlyph(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl->info, static_cast<int>(codepoint)) != 0;
}

float TrueTypeFont::Advance(char32_t codepoint, int pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * ScaleFor(pixelSize);
}

float TrueTypeFont::Kerning(char32_t left, char32_t right, int pixelSize) const {
    const int kern = stbtt_GetCodepointKernAdvance(&impl->info, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(kern) * ScaleFor(pixelSize);
}

GlyphBox TrueTypeFont::Box(char32_t codepoint, int pixelSize) const {
    const float s = ScaleFor(pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl->info, static_cast<int>(codepoint), s, s, &x0, &y0, &x1, &y1);
    // stb measures y downwards from the baseline; ours points up.
    GlyphBox box{x0, -y1, x1, -y0};
    if (box.Empty()) return {};
    return box;
}

GlyphBitmap TrueTypeFont::Rasterize(char32_t codepoint, int pixelSize) const {
    GlyphBitmap bitmap;
    bitmap.box = Box(codepoint, pixelSize);
    if (bitmap.box.Empty()) return bitmap;
    const int w = bitmap.box.Width();
    const int h = bitmap.box.Height();
    bitmap.coverage.assign(static_cast<std::size_t>(w) * h, 0);
    const float s = ScaleFor(pixelSize);
    stbtt_MakeCodepointBitmap(&impl->info, bitmap.coverage.data(), w, h, w, s, s, static_cast<int>(codepoint));
    return bitmap;
}
