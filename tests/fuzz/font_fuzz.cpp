// libFuzzer target for the run-time font path: whatever the bytes, loading a
// face either refuses with a reason or gives a face that draws ink for the
// game's own characters and measures, lays out and rasterises every character
// the game shows into a glyph atlas without
// crashing, hanging or reading outside the input (built with AddressSanitizer
// and UndefinedBehaviorSanitizer). Bitmaps must be the size of their boxes.
//
//   mkdir -p corpus && ./font_fuzz corpus <source>/tests/fuzz/corpus/font
// (the first folder collects new inputs; the drawn seed fonts start it off).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TrueTypeFont.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "font_fuzz: %s\n", what);
    std::abort();
}

// The characters the game's labels use, a few it might, and some it never
// asks for (private use, past Unicode).
const char32_t Characters[] = {U'A', U'V', U'a', U'o', U'B', U' ', U'0', U'9', U'!', U'/', U'.',
                               U'\u00C5', U'\u00E9', U'\u2014', U'\u2026', U'\u2605', U'\u2665', U'\u25B6',
                               U'\u03A9', U'\uFFFD', U'\uE000', static_cast<char32_t>(0x1F600),
                               static_cast<char32_t>(0x110000)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::unique_ptr<Font> font = TrueTypeFont::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzz", error);
    if (!font) {
        Require(!error.empty(), "a refused font must say why");
        return 0;
    }
    // A face that is accepted shows the game's own text: a blank title or
    // record line is refused at load, never drawn.
    Require(TrueTypeFont::DrawsTheGamesCharacters(*font), "an accepted font draws no ink for the game's characters");
    // One size from the input, so sizes vary across runs, and the extremes.
    const int sizes[] = {1 + static_cast<int>(size % 96), MaxPixelSize};
    for (int px : sizes) {
        const LineMetrics m = font->Metrics(px);
        Require(std::isfinite(m.ascent) && std::isfinite(m.descent) && std::isfinite(m.lineGap), "metrics not finite");
        for (char32_t c : Characters) {
            font->HasGlyph(c);
            Require(std::isfinite(font->Advance(c, px)), "advance not finite");
            Require(std::isfinite(font->Kerning(U'A', c, px)), "kerning not finite");
            const GlyphBox box = font->Box(c, px);
            if (px == MaxPixelSize) continue;  // boxes only: bitmaps this big are slow to fuzz
            const GlyphBitmap bitmap = font->Rasterize(c, px);
            Require(bitmap.box.left == box.left && bitmap.box.top == box.top && bitmap.box.right == box.right &&
                        bitmap.box.bottom == box.bottom,
                    "the bitmap's box differs from Box()");
            Require(bitmap.coverage.size() == (box.Empty() ? 0u : static_cast<std::size_t>(box.Width()) * box.Height()),
                    "coverage is not the box's size");
        }
    }
    // The real path of a label: layout with glyphs placed in an atlas.
    GlyphAtlas atlas(128);  // a small page: filling pages is not what is under test
    TextSettings settings;
    settings.pixelSize = 4 + static_cast<int>(size % 16);
    settings.boxSize = {600.0f, 200.0f};
    const TextLayout layout =
        LayoutText("Room 10 \xE2\x80\x94 BOSS! Coins: 2147483647\nAVa o\xC3\x85 \xE2\x98\x85", settings, *font, &atlas);
    Require(std::isfinite(layout.size.x) && std::isfinite(layout.size.y), "layout size not finite");
    return 0;
}
