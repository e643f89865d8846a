/*
 * Draws a label by laying its text out at the widget's scale and adding one quad per glyph. The
 * layout is cached and rebuilt only when something it depends on changes.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/Widget.h"

FontLibrary& Text::Library() const { return font ? *font : FontLibrary::Default(); }

int Text::PixelSize(float scale) const {
    const float px = static_cast<float>(fontSize) * scale;
    // Written as a negated test so that NaN is caught along with zero and negative sizes.
    if (!(px > 0.0f)) return MinPixelSize;
    // Capped before rounding, so a huge scale cannot overflow the integer.
    return ClampPixelSize(static_cast<int>(std::lround(std::min(px, static_cast<float>(MaxPixelSize)))));
}

const TextLayout& Text::LayoutFor(const ScreenRect& rect, float scale) {
    TextSettings settings;
    settings.pixelSize = PixelSize(scale);
    settings.style = fontStyle;
    settings.alignment = alignment;
    settings.boxSize = rect.Size();
    settings.horizontalOverflow = horizontalOverflow;
    settings.verticalOverflow = verticalOverflow;
    settings.lineSpacing = lineSpacing;
    FontLibrary& library = Library();
    // The settings hold the box's size but not its position, so the position alone never forces a
    // new layout. The library's id is compared because another library may hold other faces.
    if (!cache.valid || cache.text != text || !(cache.settings == settings) || cache.libraryId != library.Id()) {
        cache.layout = library.Layout(text, settings);
        cache.text = text;
        cache.settings = settings;
        cache.libraryId = library.Id();
        cache.valid = true;
    }
    return cache.layout;
}

void Text::AppendDraw(UIDrawList& list, const Widget& widget) {
    const ScreenRect& r = widget.Rect();
    UIDrawItem& item = list.BeginItem(UIDrawKind::Text, Object(), r, color);
    item.text = this;
    if (text.empty()) return;
    const TextLayout& layout = LayoutFor(r, widget.LayoutScale());
    const auto& pages = Library().Atlas().Pages();
    // Whole-pixel origin, so glyph bitmaps land texel for pixel.
    const float ox = std::round(r.x0);
    const float oy = std::round(r.y0);
    for (const GlyphQuad& g : layout.glyphs) {
        // Skips glyphs without an atlas page, whose page is -1.
        if (g.page < 0 || g.page >= static_cast<int>(pages.size())) continue;
        list.AddQuad({pages[g.page].get(), ox + g.x0, oy + g.y0, ox + g.x1, oy + g.y1, g.u0, g.v0, g.u1, g.v1});
    }
}
