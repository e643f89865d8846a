#pragma once
// The platform's default font: DejaVu Sans and DejaVu Sans Bold found on the
// system at run time, their shared glyph atlas, and the layout entry point the
// widgets use. Font files are the system's (package fonts-dejavu-core); none
// ships with the game.
//
// Discovery looks for DejaVuSans.ttf and DejaVuSans-Bold.ttf in a fixed list of
// the usual font folders (SystemFontFolders) and never runs a command. A face
// that is missing or damaged is replaced by the built-in BitmapFont, with one
// message on the given stream (stderr by default) naming what was tried, so the
// game always has text and never stops over a font. A missing bold face with a
// good regular one falls back to the regular face, with a message.
//
// Default() is the process-wide library every widget uses, made from the
// system on first use. Tests call SetDefault(FontLibrary::BuiltIn()) so their
// metrics never depend on the machine's fonts.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

class FontLibrary {
public:
    static constexpr std::string_view RegularFileName = "DejaVuSans.ttf";
    static constexpr std::string_view BoldFileName = "DejaVuSans-Bold.ttf";
    // Where Debian/Ubuntu, Fedora, openSUSE, Arch and the BSDs put DejaVu.
    static const std::vector<std::string>& SystemFontFolders();

    // Searches `folders` (SystemFontFolders() when empty) for the two faces.
    // What went wrong is added to `messages`, a line each, headed like every
    // message of the game ("mossglade: the font ... was not found in ...").
    // The string forms keep iostreams out of the web page's code; the stream
    // forms write the same lines to a stream.
    static std::shared_ptr<FontLibrary> FromSystem(std::string& messages);
    static std::shared_ptr<FontLibrary> FromFolders(const std::vector<std::string>& folders, std::string& messages);
    // Exactly these two files; an empty bold path means "use the regular face".
    static std::shared_ptr<FontLibrary> FromFiles(const std::string& regularPath, const std::string& boldPath,
                                                  std::string& messages);
    static std::shared_ptr<FontLibrary> FromSystem(std::ostream& out) { return FromFolders({}, out); }
    static std::shared_ptr<FontLibrary> FromFolders(const std::vector<std::string>& folders, std::ostream& out) {
        std::string messages;
        std::shared_ptr<FontLibrary> library = FromFolders(folders, messages);
        out << messages;
        return library;
    }
    static std::shared_ptr<FontLibrary> FromFiles(const std::string& regularPath, const std::string& boldPath,
                                                  std::ostream& out) {
        std::string messages;
        std::shared_ptr<FontLibrary> library = FromFiles(regularPath, boldPath, messages);
        out << messages;
        return library;
    }
    // Faces already in memory (the web page builds its own into the program,
    // named by `regularName` and `boldName` in messages); an empty bold means
    // "use the regular face". Damaged or empty bytes fall back as FromFiles does.
    static std::shared_ptr<FontLibrary> FromBytes(std::span<const std::uint8_t> regularBytes,
                                                  std::span<const std::uint8_t> boldBytes,
                                                  std::string_view regularName, std::string_view boldName,
                                                  std::string& messages);
    // The built-in faces only, silently (for tests and tools).
    static std::shared_ptr<FontLibrary> BuiltIn();

    static FontLibrary& Default();
    static std::shared_ptr<FontLibrary> DefaultShared();
    static void SetDefault(std::shared_ptr<FontLibrary> library);

    const Font& Face(FontStyle style) const;
    // True when either face is the built-in fallback.
    bool UsingFallback() const;
    GlyphAtlas& Atlas() { return atlas; }
    const GlyphAtlas& Atlas() const { return atlas; }
    // Process-unique and never reused, unlike an address: a widget that cached
    // a layout made with one library knows to redo it after SetDefault().
    std::uint64_t Id() const { return id; }

    // Lays text out in the face of `settings.style`, glyphs placed in the atlas.
    TextLayout Layout(std::string_view utf8, const TextSettings& settings);
    // Measures without touching the atlas.
    TextLayout Measure(std::string_view utf8, const TextSettings& settings) const;

private:
    FontLibrary(std::unique_ptr<Font> regular, std::unique_ptr<Font> bold);
    // One face, regular or bold, from wherever the caller keeps it; the error
    // names the face.
    using FaceLoader = std::function<std::unique_ptr<Font>(FontStyle style, std::string& error)>;
    static std::shared_ptr<FontLibrary> FromFaces(const FaceLoader& load, bool hasBold, std::string& messages);

    std::unique_ptr<Font> regular;
    std::unique_ptr<Font> bold;
    GlyphAtlas atlas;
    std::uint64_t id;
};
