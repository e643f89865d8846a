#pragma once
// A run-time texture: CPU-side pixels, 8 bits per channel, painted by the game
// and handed to a renderer by Commit(). No GPU is touched here; a renderer
// compares Version() with what it uploaded last and uploads lazily.
//
// Pixels are addressed with x = 0 at the left column and y = 0 at the BOTTOM
// row (as shown on screen), y growing upwards. Data() stores rows bottom-up in
// the same order, BytesPerPixel() bytes per pixel: RGBA for pictures, or one
// alpha byte for coverage masks such as glyph pages (white, with the byte as
// its alpha: a quarter of the memory here and in the GL driver).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Math.h"

enum class FilterMode { Unset, Bilinear };
enum class WrapMode { Clamp, Repeat };
enum class PixelFormat { Rgba8, Alpha8 };

class Texture {
public:
    Texture(int width, int height, PixelFormat format = PixelFormat::Rgba8);
    Texture(const Texture& other);
    Texture& operator=(const Texture& other);
    Texture(Texture&&) noexcept = default;
    Texture& operator=(Texture&&) noexcept = default;

    int Width() const { return width; }
    int Height() const { return height; }
    PixelFormat Format() const { return format; }
    int BytesPerPixel() const { return format == PixelFormat::Alpha8 ? 1 : 4; }

    // Each channel is clamped to 0..1 and stored as round(c * 255), halves to even.
    // An Alpha8 texture keeps only the alpha. Coordinates outside are ignored.
    void SetPixel(int x, int y, Rgba c);
    // The stored value divided by 255 (white with its alpha for Alpha8);
    // (0,0,0,0) outside the texture.
    Rgba GetPixel(int x, int y) const;

    // Raw bytes, rows bottom-up, BytesPerPixel() a pixel.
    const std::uint8_t* Data() const { return pixels.get(); }
    std::uint8_t* MutableData() { return pixels.get(); }
    std::size_t ByteSize() const { return byteSize; }

    // Hand the painted pixels to the renderer: bumps Version().
    void Commit() { ++version; }
    std::uint32_t Version() const { return version; }

    // The rows from the bottom that hold anything; the rest are clear and
    // nothing draws from them, so an upload may stop there. A page filled as
    // it goes (glyphs, packed pictures) says how far it is filled; any other
    // texture is in use to its top.
    int RowsInUse() const { return rowsInUse < 0 ? height : rowsInUse; }
    void SetRowsInUse(int rows) { rowsInUse = rows < 0 ? 0 : (rows > height ? height : rows); }
    void UseRowsUpTo(int rows) {
        if (rows > RowsInUse()) SetRowsInUse(rows);
    }

    FilterMode filterMode = FilterMode::Unset;
    WrapMode wrapMode = WrapMode::Clamp;

    // Opaque slot for a renderer's upload record (e.g. a GL texture name); the
    // game never reads it.
    std::uint32_t rendererHandle = 0;
    std::uint32_t uploadedVersion = 0;

private:
    int width;
    int height;
    PixelFormat format;
    std::uint32_t version = 0;
    int rowsInUse = -1;  // -1: all of them
    std::size_t byteSize;
    // Cleared in one memset: a page is megabytes, and a byte-by-byte fill of
    // them was a measurable part of the game's start.
    std::unique_ptr<std::uint8_t[]> pixels;
};

// Round-half-to-even of clamp01(c) * 255 in 32-bit float arithmetic.
std::uint8_t ToByte(float c);
