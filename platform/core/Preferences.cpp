#include "platform/core/Preferences.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
constexpr std::string_view Header = "mossglade-prefs 1";
}

bool PreferencesStore::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 200) return false;
    for (char c : key) {
        if (c <= ' ' || c > '~' || c == '=') return false;
    }
    return true;
}

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = entries.find(key);
    return it == entries.end() ? defaultValue : it->second;
}

bool MemoryPreferences::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

bool MemoryPreferences::SetInt(std::string_view key, int value) {
    if (!IsValidKey(key)) return false;
    entries.insert_or_assign(std::string(key), value);
    ++writeCount;
    return true;
}

void MemoryPreferences::DeleteKey(std::string_view key) {
    auto it = entries.find(key);
    if (it != entries.end()) entries.erase(it);
}

bool MemoryPreferences::Save() {
    ++saveCount;
    return true;
}

FilePreferences::FilePreferences(std::filesystem::path file) : path(std::move(file)) { Load(); }

bool FilePreferences::Parse(std::string_view text, std::map<std::string, int, std::less<>>& out) {
    out.clear();
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // Every line, the last included, ends in '\n': a missing one means a torn write.
        if (end == std::string_view::npos) return false;
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != Header) return false;
            first = false;
            continue;
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) return false;
        std::string_view key = line.substr(0, eq);
        std::string_view num = line.substr(eq + 1);
        if (!PreferencesStore::IsValidKey(key) || num.empty()) return false;
        long long value = 0;
        auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), value);
        if (ec != std::errc() || ptr != num.data() + num.size()) return false;
        if (value < INT32_MIN || value > INT32_MAX) return false;
        out.insert_or_assign(std::string(key), static_cast<int>(value));
    }
    return !first;  // an empty file has no header
}

std::string FilePreferences::Serialize(const std::map<std::string, int, std::less<>>& values) {
    std::string text(Header);
    text += '\n';
    for (const auto& [key, value] : values) {
        text += key;
        text += '=';
        text += std::to_string(value);
        text += '\n';
    }
    return text;
}

void FilePreferences::Load() {
    entries.clear();
    lastMessage.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // first launch: nothing stored yet
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        lastMessage = "preferences: cannot read " + path.string() + "; starting with defaults";
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (text.size() > (1u << 20) || !Parse(text, entries)) {
        entries.clear();
        std::filesystem::path aside = path;
        aside += ".corrupt";
        std::filesystem::rename(path, aside, ec);
        lastMessage = "preferences: " + path.string() + " is damaged; moved aside to " +
                      aside.string() + (ec ? " (failed: " + ec.message() + ")" : "") +
                      "; starting with defaults";
    }
}

bool FilePreferences::Save() {
    MemoryPreferences::Save();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    std::string text = Serialize(entries);

    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) {
        lastMessage = "preferences: cannot write " + tmp.string();
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fflush(f) == 0) && ok;
#if defined(__unix__) || defined(__APPLE__)
    ok = (fsync(fileno(f)) == 0) && ok;
#endif
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        lastMessage = "preferences: writing " + tmp.string() + " failed";
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        lastMessage = "preferences: cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
#if defined(__unix__) || defined(__APPLE__)
    // Make the rename itself durable.
    if (path.has_parent_path()) {
        int dir = ::open(path.parent_path().string().c_str(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
#endif
    return true;
}

namespace Preferences {
namespace {
PreferencesStore*& Installed() {
    static PreferencesStore* store = nullptr;
    return store;
}
MemoryPreferences& BuiltIn() {
    static MemoryPreferences store;
    return store;
}
}  // namespace

PreferencesStore& Current() {
    PreferencesStore* s = Installed();
    return s ? *s : BuiltIn();
}

void SetCurrent(PreferencesStore* store) { Installed() = store; }
}  // namespace Preferences
