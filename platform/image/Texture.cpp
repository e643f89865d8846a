/*
 * Holds a texture's pixels in one block that each copy duplicates. SetPixel packs float channels
 * into bytes through ToByte and GetPixel divides them back, both finding a texel at y * width + x.
 * Painting leaves the version alone, so Commit() must follow for a renderer to notice.
 */
#include "platform/image/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

std::uint8_t ToByte(float c) {
    // Clamping first keeps the cast in range; 0.5 gives 127.5, which rounds to 128.
    float v = Clamp01(c) * 255.0f;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<std::uint8_t>(std::nearbyint(v));
}

// Members initialise in declaration order, so byteSize sees the clamped size and the format: 0 x 5
// in Rgba8 becomes 1 x 5, 20 bytes.
Texture::Texture(int w, int h, PixelFormat pixelFormat)
    : width(std::max(w, 1)), height(std::max(h, 1)), format(pixelFormat),
      byteSize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
               static_cast<std::size_t>(BytesPerPixel())),
      pixels(new std::uint8_t[byteSize]) {
    std::memset(pixels.get(), 0, byteSize);
}

Texture::Texture(const Texture& other)
    : filterMode(other.filterMode), wrapMode(other.wrapMode), rendererHandle(other.rendererHandle),
      uploadedVersion(other.uploadedVersion), width(other.width), height(other.height), format(other.format),
      version(other.version), rowsInUse(other.rowsInUse), byteSize(other.byteSize),
      pixels(new std::uint8_t[other.byteSize]) {
    std::memcpy(pixels.get(), other.pixels.get(), byteSize);
}

Texture& Texture::operator=(const Texture& other) {
    // The temporary selects move assignment, so this does not recurse, and a failed allocation
    // throws before the target changes.
    if (this != &other) *this = Texture(other);
    return *this;
}

void Texture::SetPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (format == PixelFormat::Alpha8) {
        pixels[static_cast<std::size_t>(y) * width + x] = ToByte(c.a);
        return;
    }
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4u];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Rgba Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgba::Clear();
    if (format == PixelFormat::Alpha8) return {1.0f, 1.0f, 1.0f, pixels[static_cast<std::size_t>(y) * width + x] / 255.0f};
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4u];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
