#pragma once
// A text label widget: a string set in the widget's rectangle with the default
// font (FontLibrary::Default(), unless `font` names another library).
//
// `fontSize` is in UI units; on screen the text is fontSize × the UI root's
// scale pixels, rounded to whole pixels. Layout rules (wrapping, alignment,
// line breaks, clipping) are those of LayoutText. By default lines wrap at the
// box width and lines that do not fit the box height are not drawn.
//
// The layout is kept between frames and redone only when the string, a
// setting, the rectangle's size, the scale or the font library changes.

#include <memory>
#include <string>

#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScreenRect.h"

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
    float lineSpacing = 1.0f;
    std::shared_ptr<FontLibrary> font;  // null: the platform's default font

    FontLibrary& Library() const;
    // Pixel size on a screen laid out at `scale` pixels per UI unit.
    int PixelSize(float scale) const;
    // The label laid out in a box of `rect`'s size, box-local pixels (from the
    // box's lower-left corner). Reused until something it depends on changes.
    const TextLayout& LayoutFor(const ScreenRect& rect, float scale);
    // The layout as of the last draw or LayoutFor call, for inspection.
    const TextLayout& LastLayout() const { return cache.layout; }

private:
    void AppendDraw(UIDrawList& list, const Widget& widget) override;

    struct Cache {
        bool valid = false;
        std::string text;
        TextSettings settings;
        std::uint64_t libraryId = 0;
        TextLayout layout;
    };
    Cache cache;
};
