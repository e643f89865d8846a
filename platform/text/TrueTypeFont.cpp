#include "platform/text/TrueTypeFont.h"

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
    file.bytes = {};
    auto font = FromBytes(std::move(bytes), path, error);
    if (!font) error = path + ": " + error;
    return font;
}

std::unique_ptr<Font> TrueTypeFont::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name,
                                              std::string& error) {
#if defined(MG_HAVE_FREETYPE)
    return FreeTypeFont::FromBytes(std::move(bytes), name, error);
#else
    return StbFont::FromBytes(std::move(bytes), name, error);
#endif
}

const char* TrueTypeFont::Engine() {
#if defined(MG_HAVE_FREETYPE)
    return "FreeType";
#else
    return "stb_truetype";
#endif
}
