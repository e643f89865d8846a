/*
 * Packs rasterised glyphs into Alpha8 texture pages and remembers where each one went. Get looks
 * up font, size and codepoint; on a miss it rasterises, asks Allocate for a padded block, copies
 * the coverage in upside down, commits the page and stores the UVs. pages and pageStates grow
 * together and share indices, and currentPage names the one page that still takes ordinary glyphs.
 */
#include "platform/text/GlyphAtlas.h"

#include <algorithm>

// Size and codepoint occupy separate halves of the word before mixing, and the last shift folds
// high bits into the low ones. A collision costs only time, since Key's equality decides the
// match.
std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::uint64_t h = k.font * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.pixelSize) << 32) ^ static_cast<std::uint64_t>(k.codepoint);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

GlyphAtlas::GlyphAtlas(int size) : pageSize(std::clamp(size, 64, 4096)) {}

std::shared_ptr<Texture> GlyphAtlas::NewPage(int width, int height) {
    auto page = std::make_shared<Texture>(width, height, PixelFormat::Alpha8);
    page->filterMode = FilterMode::Bilinear;
    page->wrapMode = WrapMode::Clamp;
    page->SetRowsInUse(0);
    page->Commit();
    return page;
}

int GlyphAtlas::Allocate(int w, int h, int& outX, int& outY) {
    // An oversized block gets its own page and leaves currentPage alone, so the shared page goes
    // on filling afterwards.
    if (w > pageSize || h > pageSize) {
        pages.push_back(NewPage(w, h));
        pageStates.push_back(PageState{{}, 0, false});
        outX = 0;
        outY = 0;
        return static_cast<int>(pages.size()) - 1;
    }
    // Only the newest shared page takes glyphs: the older ones are full enough,
    // and searching them all would make packing cost grow with the glyph count.
    if (currentPage >= 0) {
        PageState& state = pageStates[currentPage];
        for (Shelf& shelf : state.shelves) {
            // A shelf takes glyphs up to its own height, and not much shorter
            // ones, so small glyphs do not waste a tall shelf.
            if (h <= shelf.height && h * 4 >= shelf.height * 3 && shelf.x + w <= pageSize) {
                outX = shelf.x;
                outY = shelf.y;
                shelf.x += w;
                return currentPage;
            }
        }
        if (state.nextShelfY + h <= pageSize) {
            state.shelves.push_back(Shelf{state.nextShelfY, h, w});
            outX = 0;
            outY = state.nextShelfY;
            state.nextShelfY += h;
            return currentPage;
        }
    }
    pages.push_back(NewPage(pageSize, pageSize));
    pageStates.push_back(PageState{{Shelf{0, h, w}}, h, true});
    currentPage = static_cast<int>(pages.size()) - 1;
    outX = 0;
    outY = 0;
    return currentPage;
}

const AtlasGlyph& GlyphAtlas::Get(const Font& font, char32_t codepoint, int pixelSize) {
    // Clamped before the key is built, so sizes that clamp to the same value share one entry.
    pixelSize = ClampPixelSize(pixelSize);
    const Key key{font.Id(), pixelSize, codepoint};
    if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;

    AtlasGlyph glyph;
    const GlyphBitmap bitmap = font.Rasterize(codepoint, pixelSize);
    glyph.box = bitmap.box;
    if (!bitmap.box.Empty()) {
        const int w = bitmap.box.Width();
        const int h = bitmap.box.Height();
        int blockX = 0, blockY = 0;
        // A 10 by 12 glyph asks for a 12 by 14 block and sits one texel in from its corner.
        const int page = Allocate(w + 2 * Padding, h + 2 * Padding, blockX, blockY);
        if (page >= 0) {
            Texture& tex = *pages[page];
            glyph.page = page;
            glyph.x = blockX + Padding;
            glyph.y = blockY + Padding;
            std::uint8_t* data = tex.MutableData();
            for (int row = 0; row < h; ++row) {
                // Bitmap rows run top-down, texture rows bottom-up.
                const int ty = glyph.y + (h - 1 - row);
                for (int col = 0; col < w; ++col) {
                    data[static_cast<std::size_t>(ty) * tex.Width() + (glyph.x + col)] = bitmap.At(col, row);
                }
            }
            // Counts the upper padding row too, so the block's full height is in use.
            tex.UseRowsUpTo(blockY + h + 2 * Padding);
            tex.Commit();
            const float tw = static_cast<float>(tex.Width());
            const float th = static_cast<float>(tex.Height());
            glyph.u0 = static_cast<float>(glyph.x) / tw;
            glyph.u1 = static_cast<float>(glyph.x + w) / tw;
            glyph.v0 = static_cast<float>(glyph.y) / th;
            glyph.v1 = static_cast<float>(glyph.y + h) / th;
        }
    }
    // Blank glyphs are stored as well, with page -1, so they are not rasterised again. References
    // into an unordered_map survive rehashing, which lets callers keep the result.
    return glyphs.emplace(key, glyph).first->second;
}
