#pragma once
// The page's two faces of DejaVu Sans, cut at build time to the characters the
// game draws and built into the program (cmake/EmbedFonts.cmake writes their
// bytes). Empty when the build had no fonttools to cut them: the page then
// draws with the built-in face.

#include <cstdint>
#include <span>

#include "platform/text/Font.h"

namespace WebFonts {

std::span<const std::uint8_t> Face(FontStyle style);

inline constexpr const char* RegularName = "DejaVuSans.ttf (built into the page)";
inline constexpr const char* BoldName = "DejaVuSans-Bold.ttf (built into the page)";

}  // namespace WebFonts
