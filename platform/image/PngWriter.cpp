#include "platform/image/PngWriter.h"

#include <cstddef>
#include <fstream>

#include "platform/image/Texture.h"

// The one place stb_image_write is compiled; its own code is not held to our
// warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(int width, int height, const std::uint8_t* bottomUpRgba) {
    std::vector<std::uint8_t> png;
    if (width <= 0 || height <= 0 || bottomUpRgba == nullptr) return png;
    const int stride = width * 4;
    // Start at the top row and walk down with a negative stride: the flip costs
    // no copy of the pixels.
    const std::uint8_t* topRow = bottomUpRgba + static_cast<std::ptrdiff_t>(height - 1) * stride;
    if (stbi_write_png_to_func(AppendBytes, &png, width, height, 4, topRow, -stride) == 0) png.clear();
    return png;
}

namespace {

// An alpha-only texture as the RGBA it stands for: white, its byte as alpha.
std::vector<std::uint8_t> ExpandAlpha(const Texture& tex) {
    const std::size_t texels = static_cast<std::size_t>(tex.Width()) * static_cast<std::size_t>(tex.Height());
    std::vector<std::uint8_t> rgba(texels * 4u, 255);
    for (std::size_t i = 0; i < texels; ++i) rgba[i * 4u + 3u] = tex.Data()[i];
    return rgba;
}

}  // namespace

std::vector<std::uint8_t> PngWriter::Encode(const Texture& tex) {
    if (tex.Format() == PixelFormat::Alpha8) return Encode(tex.Width(), tex.Height(), ExpandAlpha(tex).data());
    return Encode(tex.Width(), tex.Height(), tex.Data());
}

bool PngWriter::Write(const std::string& path, int width, int height, const std::uint8_t* bottomUpRgba) {
    std::vector<std::uint8_t> png = Encode(width, height, bottomUpRgba);
    if (png.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    file.close();
    return !file.fail();
}

bool PngWriter::Write(const std::string& path, const Texture& tex) {
    if (tex.Format() == PixelFormat::Alpha8) return Write(path, tex.Width(), tex.Height(), ExpandAlpha(tex).data());
    return Write(path, tex.Width(), tex.Height(), tex.Data());
}
