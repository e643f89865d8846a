#pragma once
// A TrueType face drawn with stb_truetype, for font files the build itself
// made and checked (the web page's cut-down DejaVu Sans, see
// platform/hosts/web/CMakeLists.txt): stb_truetype does no range checking of
// its own, so it is never handed a file from outside. The table directory and
// header tables are checked first all the same.
//
// The file's bytes are kept for the face's lifetime (stb reads them lazily).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"

class StbFont final : public Font {
public:
    static std::unique_ptr<StbFont> FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                              std::string& error);
    ~StbFont() override;

    LineMetrics Metrics(int pixelSize) const override;
    bool HasGlyph(char32_t codepoint) const override;
    float Advance(char32_t codepoint, int pixelSize) const override;
    float Kerning(char32_t left, char32_t right, int pixelSize) const override;
    GlyphBox Box(char32_t codepoint, int pixelSize) const override;
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const override;
    std::string Describe() const override { return name; }

private:
    struct Impl;
    StbFont(std::unique_ptr<Impl> impl, std::string name);
    float ScaleFor(int pixelSize) const;

    std::unique_ptr<Impl> impl;
    std::string name;
};
