#pragma once
// Saves pixels as PNG files: the sprite sheet tool, art tests on a mismatch and
// the desktop screenshot all write through here.
//
// Input rows are bottom-up (row 0 is the bottom of the picture, as in Texture);
// PNG stores the top row first, so rows are flipped on the way out.

#include <cstdint>
#include <string>
#include <vector>

class Texture;

class PngWriter {
public:
    // The PNG file bytes of width x height RGBA8 pixels stored bottom-up.
    // Empty when the size is not positive or the pixels are missing.
    static std::vector<std::uint8_t> Encode(int width, int height, const std::uint8_t* bottomUpRgba);
    static std::vector<std::uint8_t> Encode(const Texture& tex);

    // Writes the PNG to path, replacing any file there. False when nothing
    // could be encoded or the file could not be written completely.
    static bool Write(const std::string& path, int width, int height, const std::uint8_t* bottomUpRgba);
    static bool Write(const std::string& path, const Texture& tex);
};
