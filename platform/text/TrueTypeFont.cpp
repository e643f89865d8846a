/*
 * Gives out a face only after it has drawn every required character. Load reads the file under the
 * size limit and passes its bytes to FromBytes, which parses them with the engine chosen at build
 * time and then rasterises the characters as a test. Failures return null with the reason in
 * `error`.
 */
#include "platform/text/TrueTypeFont.h"

#include <string_view>

#include "platform/storage/SafeFile.h"
#include "platform/text/FreeTypeFont.h"
#include "platform/text/StbFont.h"

std::unique_ptr<Font> TrueTypeFont::Load(const std::string& path, std::string& error) {
    FileRead file = ReadRegularFile(path, MaxFileBytes);
    if (file.status != FileStatus::Ok) {
        error = file.message;
        return nullptr;
    }
    if (file.bytes.empty()) {
        error = path + ": the file is empty";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    // Drops the first copy before parsing, so a large font is not held twice.
    file.bytes = {};
    auto font = FromBytes(std::move(bytes), path, error);
    // The ink check's message does not name the file, so the path is added here.
    if (!font) error = path + ": " + error;
    return font;
}

namespace {
// The characters every screen of the game draws (the title, PLAY, the record's
// digits): a face that loads but leaves any of them blank would show an empty
// title, so it is refused like a damaged one.
constexpr char32_t InkedCharacters[] = U"MossgladePLAY0123456789";
constexpr int InkCheckPixels = 24;

// Having a glyph is not enough, since its outline may be blank: at least one coverage value must
// be non-zero.
bool DrawsInk(const Font& font, char32_t c) {
    if (!font.HasGlyph(c)) return false;
    const GlyphBitmap bitmap = font.Rasterize(c, InkCheckPixels);
    for (std::uint8_t coverage : bitmap.coverage)
        if (coverage != 0) return true;
    return false;
}
}  // namespace

std::unique_ptr<Font> TrueTypeFont::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                              std::string& error) {
#if defined(MG_HAVE_FREETYPE)
    std::unique_ptr<Font> font = FreeTypeFont::FromBytes(std::move(bytes), name, error);
#else
    std::unique_ptr<Font> font = StbFont::FromBytes(std::move(bytes), name, error);
#endif
    if (!font) return nullptr;
    // The view ends at the terminator; looping over the array itself would test the closing null
    // as well.
    for (char32_t c : std::u32string_view(InkedCharacters)) {
        if (!DrawsInk(*font, c)) {
            error = std::string("the font draws nothing for \"") + static_cast<char>(c) + "\"";
            return nullptr;
        }
    }
    return font;
}

bool TrueTypeFont::DrawsTheGamesCharacters(const Font& font) {
    for (char32_t c : std::u32string_view(InkedCharacters))
        if (!DrawsInk(font, c)) return false;
    return true;
}

const char* TrueTypeFont::Engine() {
#if defined(MG_HAVE_FREETYPE)
    return "FreeType";
#else
    return "stb_truetype";
#endif
}
