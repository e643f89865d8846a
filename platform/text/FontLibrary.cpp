#include "platform/text/FontLibrary.h"

#include <filesystem>
#include <iostream>

#include "platform/text/BitmapFont.h"
#include "platform/text/TrueTypeFont.h"

namespace {

std::shared_ptr<FontLibrary>& DefaultSlot() {
    static std::shared_ptr<FontLibrary> slot;
    return slot;
}

std::uint64_t nextLibraryId = 1;

// Only looks: opening is left to the font reader, which never blocks on a
// FIFO or a device and says why it refuses one.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

constexpr const char* MessagePrefix = "Mossglade: ";

}  // namespace

const std::vector<std::string>& FontLibrary::SystemFontFolders() {
    static const std::vector<std::string> folders = {
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/dejavu",
        "/usr/share/fonts/dejavu-sans-fonts",
        "/usr/share/fonts/TTF",
        "/usr/share/fonts/truetype",
        "/usr/share/fonts",
        "/usr/local/share/fonts/dejavu",
        "/usr/local/share/fonts/TTF",
        "/usr/local/share/fonts",
        "/usr/X11R6/lib/X11/fonts/TTF",
    };
    return folders;
}

FontLibrary::FontLibrary(std::unique_ptr<Font> r, std::unique_ptr<Font> b)
    : regular(std::move(r)), bold(std::move(b)), id(nextLibraryId++) {}

std::shared_ptr<FontLibrary> FontLibrary::BuiltIn() {
    return std::shared_ptr<FontLibrary>(new FontLibrary(std::make_unique<BitmapFont>(FontStyle::Normal),
                                                        std::make_unique<BitmapFont>(FontStyle::Bold)));
}

std::shared_ptr<FontLibrary> FontLibrary::FromFiles(const std::string& regularPath, const std::string& boldPath,
                                                    std::ostream& messages) {
    std::string error;
    std::unique_ptr<Font> regularFace = TrueTypeFont::Load(regularPath, error);
    if (!regularFace) {
        messages << MessagePrefix << "cannot use the font " << error
                 << "; text is drawn with the built-in fallback font.\n";
        return BuiltIn();
    }
    std::unique_ptr<Font> boldFace;
    if (!boldPath.empty()) {
        boldFace = TrueTypeFont::Load(boldPath, error);
        if (!boldFace) {
            messages << MessagePrefix << "cannot use the bold font " << error
                     << "; bold text is drawn with the regular face.\n";
        }
    }
    if (!boldFace) {
        // Same bytes, second parse: the two faces must be separate Font objects
        // (the atlas tells them apart by id) but they look identical.
        std::string ignored;
        boldFace = TrueTypeFont::Load(regularPath, ignored);
        if (!boldFace) boldFace = std::make_unique<BitmapFont>(FontStyle::Bold);
    }
    return std::shared_ptr<FontLibrary>(new FontLibrary(std::move(regularFace), std::move(boldFace)));
}

std::shared_ptr<FontLibrary> FontLibrary::FromFolders(const std::vector<std::string>& folders,
                                                      std::ostream& messages) {
    const std::vector<std::string>& search = folders.empty() ? SystemFontFolders() : folders;
    std::string regularPath;
    std::string boldPath;
    for (const std::string& folder : search) {
        const std::string candidate = JoinPath(folder, RegularFileName);
        if (!FileExists(candidate)) continue;
        regularPath = candidate;
        const std::string boldCandidate = JoinPath(folder, BoldFileName);
        if (FileExists(boldCandidate)) boldPath = boldCandidate;
        break;
    }
    if (regularPath.empty()) {
        messages << MessagePrefix << "the font " << RegularFileName << " was not found in";
        for (const std::string& folder : search) messages << ' ' << folder;
        messages << "; text is drawn with the built-in fallback font (install fonts-dejavu-core).\n";
        return BuiltIn();
    }
    std::shared_ptr<FontLibrary> library = FromFiles(regularPath, boldPath, messages);
    // Only worth saying when the regular face is in use: otherwise the one
    // message about it says everything.
    if (boldPath.empty() && !library->UsingFallback()) {
        messages << MessagePrefix << "the font " << BoldFileName << " was not found beside " << regularPath
                 << "; bold text is drawn with the regular face.\n";
    }
    return library;
}

std::shared_ptr<FontLibrary> FontLibrary::FromSystem(std::ostream& messages) { return FromFolders({}, messages); }

FontLibrary& FontLibrary::Default() { return *DefaultShared(); }

std::shared_ptr<FontLibrary> FontLibrary::DefaultShared() {
    std::shared_ptr<FontLibrary>& slot = DefaultSlot();
    if (!slot) slot = FromSystem(std::cerr);
    return slot;
}

void FontLibrary::SetDefault(std::shared_ptr<FontLibrary> library) { DefaultSlot() = std::move(library); }

const Font& FontLibrary::Face(FontStyle style) const { return style == FontStyle::Bold ? *bold : *regular; }

bool FontLibrary::UsingFallback() const { return regular->IsFallback() || bold->IsFallback(); }

TextLayout FontLibrary::Layout(std::string_view utf8, const TextSettings& settings) {
    return LayoutText(utf8, settings, Face(settings.style), &atlas);
}

TextLayout FontLibrary::Measure(std::string_view utf8, const TextSettings& settings) const {
    return LayoutText(utf8, settings, Face(settings.style), nullptr);
}
