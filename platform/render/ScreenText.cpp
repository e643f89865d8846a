#include "platform/render/ScreenText.h"

#include <cmath>

#include "platform/render/DrawList.h"
#include "platform/text/FontLibrary.h"

void ScreenText::Add(DrawList& list, FontLibrary& fonts, std::string_view utf8, const TextSettings& settings,
                     Vec2 origin, Rgba color) {
    if (utf8.empty() || color.a <= 0.0f) return;
    TextLayout layout = fonts.Layout(utf8, settings);
    const auto& pages = fonts.Atlas().Pages();
    // The layout snaps pens to whole pixels in box space; snapping the box too
    // keeps every glyph texel-for-pixel, which is what makes small text crisp.
    Vec2 at{std::round(origin.x), std::round(origin.y)};
    list.BeginGroup();
    for (const GlyphQuad& q : layout.glyphs) {
        if (q.page < 0 || q.page >= static_cast<int>(pages.size())) continue;
        list.AddRect(pages[static_cast<std::size_t>(q.page)].get(), at.x + q.x0, at.y + q.y0, at.x + q.x1,
                     at.y + q.y1, {q.u0, q.v0, q.u1, q.v1}, color);
    }
    list.EndGroup();
}
