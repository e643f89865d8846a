#pragma once
// Screen-space text into a DrawList: a string laid out by the font library in
// a pixel box, its glyphs as quads from the library's atlas. Used by the UI
// pass for every label and by the pause overlay.

#include <string_view>

#include "platform/core/Math.h"
#include "platform/text/TextLayout.h"

class DrawList;
class FontLibrary;

class ScreenText {
public:
    // Lays `utf8` out in the box whose lower-left corner is `origin` (pixels)
    // and whose size is settings.boxSize, and appends its glyphs in `color`.
    static void Add(DrawList& list, FontLibrary& fonts, std::string_view utf8, const TextSettings& settings,
                    Vec2 origin, Rgba color);
};
