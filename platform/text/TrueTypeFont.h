#pragma once
// A TrueType face read from a file and drawn with stb_truetype.
//
// The file's bytes are kept for the face's lifetime (stb reads them lazily).
// Load() refuses a file that is missing, empty, too large, or whose table
// directory points outside the file: stb_truetype does not bounds-check, so a
// truncated or damaged font must be caught here, before it is ever parsed.

#include <memory>
#include <string>

#include "platform/text/Font.h"

class TrueTypeFont final : public Font {
public:
    // Largest font file accepted; DejaVu Sans is well under 1 MiB.
    static constexpr std::size_t MaxFileBytes = 32u * 1024u * 1024u;

    // The face in `path`, or null with the reason in `error`.
    static std::unique_ptr<TrueTypeFont> Load(const std::string& path, std::string& error);
    // The same from bytes already in memory (`name` is only for messages).
    static std::unique_ptr<TrueTypeFont> FromBytes(std::vector<std::uint8_t> bytes,
                                                   const std::string& name, std::string& error);
    ~TrueTypeFont() override;

    LineMetrics Metrics(int pixelSize) const override;
    bool HasGlyph(char32_t codepoint) const override;
    float Advance(char32_t codepoint, int pixelSize) const override;
    float Kerning(char32_t left, char32_t right, int pixelSize) const override;
    GlyphBox Box(char32_t codepoint, int pixelSize) const override;
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const override;
    std::string Describe() const override { return name; }

private:
    struct Impl;
    TrueTypeFont(std::unique_ptr<Impl> impl, std::string name);
    float ScaleFor(int pixelSize) const;

    std::unique_ptr<Impl> impl;
    std::string name;
};
