/*
 * Turns preference text into entries and back. Read walks the text line by line, takes a header
 * from the first non-blank line, collects entries and counts bad lines, then picks the form from
 * what it gathered. It calls Serialize to tell a clean text from a mended one, so a change to the
 * written format also changes what counts as clean. Parse narrows the result to usable or not.
 */
#include "platform/storage/PreferencesText.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <system_error>

namespace {
constexpr std::string_view Header = "mossglade-prefs";
constexpr int FormatVersion = 1;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool ParseInt(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must reach the end of the text, so "12x" fails although from_chars reads 12 from
    // it.
    return ec == std::errc() && ptr == text.data() + text.size();
}

// "mossglade-prefs <anything>": true with what follows the name when `line` is
// a header line. Only "1" is this version's; anything else (a later number, a
// "2.0", a compression tag) is another version's file.
bool HeaderVersion(std::string_view line, std::string_view& version) {
    if (line.substr(0, Header.size()) != Header) return false;
    std::string_view rest = line.substr(Header.size());
    // A space or tab must follow the name, so "mossglade-prefs2" is not a header.
    if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) return false;
    version = Trim(rest);
    return true;
}
}  // namespace

PreferencesText PreferencesText::Read(std::string_view text) {
    PreferencesText r;
    std::string_view t = text;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    while (!t.empty() && t.back() == '\0') t.remove_suffix(1);

    bool headerSeen = false;  // the first line with anything on it was looked at
    bool hasHeader = false;
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t end = t.find('\n', pos);
        if (end == std::string_view::npos) end = t.size();
        std::string_view line = t.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.empty()) continue;
        if (!headerSeen) {
            headerSeen = true;
            std::string_view version;
            if (HeaderVersion(line, version)) {
                hasHeader = true;
                if (version != "1") {
                    long long number = 0;
                    // The version is compared as text, so "01" lands here too. "2" is stored as 2,
                    // while "2.0" and "01" give 0.
                    r.version = ParseInt(version, number) && number > FormatVersion && number <= INT_MAX
                                    ? static_cast<int>(number)
                                    : 0;
                    r.versionText = std::string(version.substr(0, 40));
                    r.otherVersion = true;
                }
                continue;
            }
            // No header: the line may still be a good entry.
        }
        std::size_t eq = line.find('=');
        long long value = 0;
        std::string_view key = eq == std::string_view::npos ? std::string_view() : Trim(line.substr(0, eq));
        // The value is parsed wide and then range-checked: 2147483648 parses but makes a bad line
        // instead of wrapping in the cast below.
        if (eq == std::string_view::npos || !PreferencesStore::IsValidKey(key) ||
            !ParseInt(Trim(line.substr(eq + 1)), value) || value < INT32_MIN || value > INT32_MAX) {
            ++r.badLines;
            continue;
        }
        // With a repeated key the last good line wins.
        r.entries.insert_or_assign(std::string(key), static_cast<int>(value));
    }

    if (r.otherVersion) {
        r.form = PreferencesText::Form::Newer;
    } else if (r.entries.empty() && !(hasHeader && r.badLines == 0)) {
        r.form = PreferencesText::Form::Damaged;
    } else {
        r.form = text == Serialize(r.entries) ? PreferencesText::Form::Clean : PreferencesText::Form::Mended;
    }
    return r;
}

bool PreferencesText::Parse(std::string_view text, PreferenceEntries& out) {
    PreferencesText r = Read(text);
    const bool usable = r.form == PreferencesText::Form::Clean || r.form == PreferencesText::Form::Mended;
    // On failure out is emptied, even where Read found entries under another version's header.
    out = usable ? std::move(r.entries) : PreferenceEntries{};
    return usable;
}

std::string PreferencesText::Serialize(const PreferenceEntries& values) {
    std::string text(Header);
    text += ' ';
    text += std::to_string(FormatVersion);
    text += '\n';
    for (const auto& [key, value] : values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    return text;
}

