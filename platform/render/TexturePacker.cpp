/*
 * Gives a small texture a slot on a shared page and says how to map its UVs there. Resolve is the
 * entry point: it looks up or creates the entry, takes space through Allocate, and lets Copy write
 * the pixels when the version differs. Entries refer to pages by index, so the page list may grow
 * without breaking them.
 */
#include "platform/render/TexturePacker.h"

#include <algorithm>
#include <cstring>

TexturePacker::Placement TexturePacker::Resolve(Texture& source) {
    // The identity map, returned whenever the source has to be drawn from its own texture.
    Placement own{&source, {1.0f, 1.0f}, {0.0f, 0.0f}};
    if (source.wrapMode != WrapMode::Clamp || source.Format() != PixelFormat::Rgba8 ||
        source.Width() > MaxSourceSide || source.Height() > MaxSourceSide)
        return own;

    auto it = entries.find(&source);
    if (it != entries.end() && (it->second.width != source.Width() || it->second.height != source.Height())) {
        // Another texture now lives at this address: its slot is abandoned.
        entries.erase(it);
        it = entries.end();
    }
    if (it == entries.end()) {
        Entry e;
        e.width = source.Width();
        e.height = source.Height();
        // A refused slot is remembered as page -1, so later calls return the source itself without
        // trying again.
        if (!Allocate(source.filterMode, e.width + 2 * Padding, e.height + 2 * Padding, e.page, e.x, e.y))
            e.page = -1;
        e.version = source.Version() + 1;  // forces the first copy
        it = entries.emplace(&source, e).first;
    }
    Entry& e = it->second;
    if (e.page < 0) return own;
    if (e.version != source.Version()) {
        Copy(source, e);
        e.version = source.Version();
    }
    Page& page = pages[static_cast<std::size_t>(e.page)];
    constexpr float invW = 1.0f / static_cast<float>(PageWidth);
    constexpr float invH = 1.0f / static_cast<float>(PageHeight);
    // The offset skips the border: a 64-texel-wide picture in the slot at x = 0 gets scale 64/1024
    // = 0.0625 and offset 2/1024.
    return {page.texture.get(),
            {static_cast<float>(e.width) * invW, static_cast<float>(e.height) * invH},
            {static_cast<float>(e.x + Padding) * invW, static_cast<float>(e.y + Padding) * invH}};
}

bool TexturePacker::Allocate(FilterMode filter, int w, int h, int& pageIndex, int& x, int& y) {
    if (w > PageWidth || h > PageHeight) return false;
    // Shelf packing: fill a row left to right, then open a new row above it.
    // The sprites come in a few sizes, so rows waste little.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Page& p = pages[i];
        if (p.filter != filter) continue;
        // The open shelf may still grow taller, because nothing has been placed above it yet.
        if (p.shelfX + w <= PageWidth && p.shelfY + std::max(p.shelfHeight, h) <= PageHeight) {
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w;
            p.shelfHeight = std::max(p.shelfHeight, h);
            pageIndex = static_cast<int>(i);
            return true;
        }
        // Closes the current shelf for good and starts the next at its top; free columns left on
        // the old one are not used again.
        if (p.shelfY + p.shelfHeight + h <= PageHeight) {
            p.shelfY += p.shelfHeight;
            p.shelfHeight = h;
            p.shelfX = w;
            x = 0;
            y = p.shelfY;
            pageIndex = static_cast<int>(i);
            return true;
        }
    }
    Page p;
    p.texture = std::make_unique<Texture>(PageWidth, PageHeight);
    p.texture->filterMode = filter;
    p.texture->wrapMode = WrapMode::Clamp;
    // No row holds a picture yet; Copy raises the count as slots are filled.
    p.texture->SetRowsInUse(0);
    p.filter = filter;
    p.shelfHeight = h;
    p.shelfX = w;
    pages.push_back(std::move(p));
    pageIndex = static_cast<int>(pages.size() - 1);
    x = 0;
    y = 0;
    return true;
}

void TexturePacker::Copy(const Texture& source, const Entry& e) {
    Texture& page = *pages[static_cast<std::size_t>(e.page)].texture;
    const std::uint8_t* src = source.Data();
    std::uint8_t* dst = page.MutableData();
    int w = e.width, h = e.height;
    // Rows run from -2 to h + 1, and the clamp repeats the first and last source rows in the
    // border.
    for (int row = -Padding; row < h + Padding; ++row) {
        int sy = std::clamp(row, 0, h - 1);
        const std::uint8_t* srcRow = src + static_cast<std::size_t>(sy) * w * 4u;
        std::uint8_t* dstRow = dst + (static_cast<std::size_t>(e.y + Padding + row) * PageWidth + e.x) * 4u;
        for (int c = 0; c < Padding; ++c) {
            std::memcpy(dstRow + c * 4, srcRow, 4);
            std::memcpy(dstRow + (Padding + w + c) * 4, srcRow + (w - 1) * 4, 4);
        }
        std::memcpy(dstRow + Padding * 4, srcRow, static_cast<std::size_t>(w) * 4u);
    }
    // One past the last row written, bottom and top borders included.
    page.UseRowsUpTo(e.y + h + 2 * Padding);
    page.Commit();
}
