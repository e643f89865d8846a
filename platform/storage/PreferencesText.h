#pragma once
// The text the preferences are stored as, on the desktop (a file) and on the
// web (a localStorage item and an IndexedDB record):
//   mossglade-prefs 1
//   <key>=<value>
//
// Reading accepts what editors and crashes leave (CRLF, a UTF-8 BOM, a missing
// final newline, blank lines, spaces around keys and values, trailing NUL
// bytes) and keeps every good line, dropping only bad ones (a value outside 32
// bits is a bad line).

#include <string>
#include <string_view>

#include "platform/core/Preferences.h"

// What reading a stored text found.
struct PreferencesText {
    static constexpr std::string_view HeaderName = "mossglade-prefs";
    enum class Form {
        Clean,    // exactly what Serialize writes
        Mended,   // odd but readable: line ends, a BOM, spaces, blank lines, NULs, bad lines dropped
        Damaged,  // not empty, and nothing in it is usable
        Newer,    // another version's header (anything but "mossglade-prefs 1"); the lines
                  // this version understands were read
    };
    Form form = Form::Clean;
    PreferenceEntries entries;
    int badLines = 0;
    int version = 1;          // another version's number, 0 when it is not a plain number
    std::string versionText;  // what another version's header says after the name
    bool otherVersion = false;

    static PreferencesText Read(std::string_view text);
    // True when `text` gives usable entries (a clean or mended text); fills `out`.
    static bool Parse(std::string_view text, PreferenceEntries& out);
    static std::string Serialize(const PreferenceEntries& entries);
    bool Usable() const { return form == Form::Clean || form == Form::Mended; }
};
