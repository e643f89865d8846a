/*
 * Chooses the regular and bold faces and lays text out with them. Folder searches lead to
 * FromFiles, and files and in-memory bytes both go through FromFaces, which replaces a face that
 * fails to load, so a library has two faces whatever happens. Problems are appended to the
 * caller's string; DefaultShared, which creates the process-wide library on first use, prints them
 * to stderr.
 */
#include "platform/text/FontLibrary.h"

#include "platform/core/Terminal.h"

#include <filesystem>
#include <cstdio>

#include "platform/text/BitmapFont.h"
#include "platform/text/TrueTypeFont.h"

namespace {

// One line for the person at the terminal, headed as every message of the game is.
void Tell(std::string& messages, const std::string& line) { messages += Terminal::Headed(line) + "\n"; }

// A local static is constructed on first call, so the slot is ready even if another file's static
// initializer asks for the default font. The reference lets DefaultShared and SetDefault work on
// the same pointer.
std::shared_ptr<FontLibrary>& DefaultSlot() {
    static std::shared_ptr<FontLibrary> slot;
    return slot;
}

std::uint64_t nextLibraryId = 1;

// Only looks: opening is left to the font reader, which never blocks on a
// FIFO or a device and says why it refuses one.
bool FileExists(const std::string& path) {
    // With an error code, a folder that cannot be examined makes exists return false instead of
    // throwing, so the search moves on.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// An empty folder gives the bare name, which is relative to the current directory; adding a slash
// would point at the root instead.
std::string JoinPath(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}


}  // namespace

const std::vector<std::string>& FontLibrary::SystemFontFolders() {
    // Order is priority, as FromFolders stops at the first hit. Subfolders are not searched, which
    // is why they are listed beside their parents.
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
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<FontLibrary>(new FontLibrary(std::make_unique<BitmapFont>(FontStyle::Normal),
                                                        std::make_unique<BitmapFont>(FontStyle::Bold)));
}

// The regular face decides: if it fails, both faces become built-in and the bold one is not even
// tried. If just the bold fails, the regular face stands in for it.
std::shared_ptr<FontLibrary> FontLibrary::FromFaces(const FaceLoader& load, bool hasBold, std::string& messages) {
    std::string error;
    std::unique_ptr<Font> regularFace = load(FontStyle::Normal, error);
    if (!regularFace) {
        Tell(messages, "cannot use the font " + error + "; text is drawn with the built-in fallback font.");
        return BuiltIn();
    }
    std::unique_ptr<Font> boldFace;
    if (hasBold) {
        boldFace = load(FontStyle::Bold, error);
        if (!boldFace) {
            Tell(messages, "cannot use the bold font " + error + "; bold text is drawn with the regular face.");
        }
    }
    if (!boldFace) {
        // Same bytes, second parse: the two faces must be separate Font objects
        // (the atlas tells them apart by id) but they look identical.
        std::string ignored;
        boldFace = load(FontStyle::Normal, ignored);
        // The second load can fail although the first worked, for example when the file was
        // removed in between. Bold is then built-in beside a real regular face.
        if (!boldFace) boldFace = std::make_unique<BitmapFont>(FontStyle::Bold);
    }
    return std::shared_ptr<FontLibrary>(new FontLibrary(std::move(regularFace), std::move(boldFace)));
}

std::shared_ptr<FontLibrary> FontLibrary::FromFiles(const std::string& regularPath, const std::string& boldPath,
                                                    std::string& messages) {
    // An empty bold path makes hasBold false, so the loader is never asked for the bold style with
    // no path to open. Capturing by reference works because FromFaces uses the loader before it
    // returns.
    return FromFaces(
        [&](FontStyle style, std::string& error) {
            return TrueTypeFont::Load(style == FontStyle::Bold ? boldPath : regularPath, error);
        },
        !boldPath.empty(), messages);
}

std::shared_ptr<FontLibrary> FontLibrary::FromBytes(std::span<const std::uint8_t> regularBytes,
                                                    std::span<const std::uint8_t> boldBytes,
                                                    std::string_view regularName, std::string_view boldName,
                                                    std::string& messages) {
    return FromFaces(
        [&](FontStyle style, std::string& error) -> std::unique_ptr<Font> {
            const bool isBold = style == FontStyle::Bold;
            const std::span<const std::uint8_t> bytes = isBold ? boldBytes : regularBytes;
            const std::string name(isBold ? boldName : regularName);
            if (bytes.empty()) {
                error = name + ": the font is empty";
                return nullptr;
            }
            // The bytes are copied into a vector handed to the font, so the caller's span need not
            // outlive this call.
            std::unique_ptr<Font> font =
                TrueTypeFont::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name, error);
            // FromFaces prints the error as it is, so the name has to be put in here.
            if (!font) error = name + ": " + error;
            return font;
        },
        !boldBytes.empty(), messages);
}

std::shared_ptr<FontLibrary> FontLibrary::FromFolders(const std::vector<std::string>& folders,
                                                      std::string& messages) {
    const std::vector<std::string>& search = folders.empty() ? SystemFontFolders() : folders;
    std::string regularPath;
    std::string boldPath;
    for (const std::string& folder : search) {
        const std::string candidate = JoinPath(folder, RegularFileName);
        // The first folder holding the regular file settles the search, and the bold file is
        // looked for just there, so the pair comes from one place. If that regular file turns out
        // to be damaged, later folders are not tried and the built-in faces are used.
        if (!FileExists(candidate)) continue;
        regularPath = candidate;
        const std::string boldCandidate = JoinPath(folder, BoldFileName);
        if (FileExists(boldCandidate)) boldPath = boldCandidate;
        break;
    }
    if (regularPath.empty()) {
        std::string tried;
        for (const std::string& folder : search) tried += " " + folder;
        Tell(messages, "the font " + std::string(RegularFileName) + " was not found in" + tried +
                           "; text is drawn with the built-in fallback font (install fonts-dejavu-core).");
        return BuiltIn();
    }
    std::shared_ptr<FontLibrary> library = FromFiles(regularPath, boldPath, messages);
    // Only worth saying when the regular face is in use: otherwise the one
    // message about it says everything.
    if (boldPath.empty() && !library->UsingFallback()) {
        Tell(messages, "the font " + std::string(BoldFileName) + " was not found beside " + regularPath +
                           "; bold text is drawn with the regular face.");
    }
    return library;
}

std::shared_ptr<FontLibrary> FontLibrary::FromSystem(std::string& messages) { return FromFolders({}, messages); }

// The reference lasts as long as something owns the library. Code that keeps it across a
// SetDefault should hold the pointer from DefaultShared.
FontLibrary& FontLibrary::Default() { return *DefaultShared(); }

std::shared_ptr<FontLibrary> FontLibrary::DefaultShared() {
    std::shared_ptr<FontLibrary>& slot = DefaultSlot();
    // Filling the slot means the search and its messages happen once, and not at all if SetDefault
    // supplied a library earlier.
    if (!slot) {
        std::string messages;
        slot = FromSystem(messages);
        std::fputs(messages.c_str(), stderr);
    }
    return slot;
}

// Passing null empties the slot, and the next use searches the system again.
void FontLibrary::SetDefault(std::shared_ptr<FontLibrary> library) { DefaultSlot() = std::move(library); }

const Font& FontLibrary::Face(FontStyle style) const { return style == FontStyle::Bold ? *bold : *regular; }

// Both are checked because the bold face alone can be built-in.
bool FontLibrary::UsingFallback() const { return regular->IsFallback() || bold->IsFallback(); }

TextLayout FontLibrary::Layout(std::string_view utf8, const TextSettings& settings) {
    return LayoutText(utf8, settings, Face(settings.style), &atlas);
}

TextLayout FontLibrary::Measure(std::string_view utf8, const TextSettings& settings) const {
    // The null atlas is what lets this be const; text, settings and face are passed as in Layout.
    return LayoutText(utf8, settings, Face(settings.style), nullptr);
}
