#pragma once
// A TrueType or OpenType face read from a font file, for run-time text.
//
// Load() reads the file the safe way (without blocking, regular files only,
// size-checked before reading) and refuses, with the reason, a file that is
// missing, empty, too large, not a font, whose tables are damaged, or that
// draws no ink for the characters the game's screens show. A face it returns
// can be measured and drawn whatever the file holds.
//
// The desktop draws with FreeType (FreeTypeFont), which checks everything it
// reads. A build without FreeType (the web page) reads only the font files its
// own build cut down and checked, through stb_truetype (StbFont); both lay text
// out the same to the last unit of advance, kerning and glyph box.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"

class TrueTypeFont {
public:
    // Largest font file accepted; DejaVu Sans is well under 1 MiB.
    static constexpr std::size_t MaxFileBytes = 32u * 1024u * 1024u;

    // The face in `path`, or null with the reason (naming the file) in `error`.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    // The same from bytes already in memory (`name` is only for messages).
    static std::unique_ptr<Font> FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                           std::string& error);
    // True when `font` draws ink for every character of the title, "PLAY" and
    // the digits (what FromBytes requires of a face).
    static bool DrawsTheGamesCharacters(const Font& font);
    // "FreeType" or "stb_truetype": which reader this build draws with.
    static const char* Engine();
};
