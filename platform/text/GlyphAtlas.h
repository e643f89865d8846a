#pragma once
// The glyph atlas: every glyph the screens have asked for, rasterised once per
// face and pixel size into pages of RGBA8 texture that a renderer uploads.
//
// Pixels are white with the glyph's coverage in alpha, so a renderer multiplies
// the text colour in. Untouched texels are white at alpha 0, which keeps
// bilinear filtering at glyph edges from pulling in dark fringes.
//
// Packing is in rows (shelves) with a one-texel gap around each glyph. When a
// page is full a new page is started; pages never move or shrink, so the UVs
// handed out stay valid for the life of the atlas. A glyph bigger than a page
// gets a page of its own, sized to fit.
//
// UVs: (0, 0) is the texture's bottom-left corner (the first row of Data(),
// which is the bottom row), u to the right, v up. Each Get() that adds a glyph
// commits its page, so the renderer sees the new pixels on its next upload.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/image/Texture.h"
#include "platform/text/Font.h"

struct AtlasGlyph {
    GlyphBox box;  // where the bitmap goes relative to the pen, y up
    int page = -1;  // -1: nothing to draw (a blank such as a space)
    int x = 0;      // bottom-left texel of the bitmap in its page
    int y = 0;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;

    bool Drawable() const { return page >= 0; }
};

class GlyphAtlas {
public:
    static constexpr int DefaultPageSize = 1024;
    static constexpr int Padding = 1;

    explicit GlyphAtlas(int pageSize = DefaultPageSize);

    // The glyph of `codepoint` in `font` at `pixelSize`, rasterised on first use.
    // The reference stays valid for the life of the atlas.
    const AtlasGlyph& Get(const Font& font, char32_t codepoint, int pixelSize);

    const std::vector<std::shared_ptr<Texture>>& Pages() const { return pages; }
    std::size_t GlyphCount() const { return glyphs.size(); }
    int PageSize() const { return pageSize; }

private:
    struct Key {
        std::uint64_t font;
        int pixelSize;
        char32_t codepoint;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    struct PageState {
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        bool shared = true;  // false: a page sized for one oversized glyph
    };

    std::shared_ptr<Texture> NewPage(int width, int height);
    // Finds room for a w × h block (padding included); returns the page index.
    int Allocate(int w, int h, int& outX, int& outY);

    int pageSize;
    std::vector<std::shared_ptr<Texture>> pages;
    std::vector<PageState> pageStates;
    int currentPage = -1;  // the shared page new glyphs go to
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs;
};
