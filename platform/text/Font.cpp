#include "platform/text/Font.h"

#include <algorithm>

namespace {
std::uint64_t nextFontId = 1;
}

int ClampPixelSize(int pixelSize) { return std::clamp(pixelSize, MinPixelSize, MaxPixelSize); }

Font::Font() : id(nextFontId++) {}
