#pragma once
// The persistent store of integers under string keys: read with a default,
// write, delete, save. The game reads and writes it only through MetaSave.
//
// Preferences::Current() is the store of this process: an in-memory store until
// a host installs its own (the desktop's file, the web page's localStorage).
//
// Keys are 1..200 bytes of printable ASCII without spaces or '='; a write under
// any other key is refused (returns false) so the file format can never be
// broken by a key. Values are 32-bit signed integers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Make what was written survive a restart. Returns false if it could not.
    virtual bool Save() = 0;

    static bool IsValidKey(std::string_view key);
};

// Entries kept in a map; Save() only counts (tests assert when the game saves).
class MemoryPreferences : public PreferencesStore {
public:
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    bool HasKey(std::string_view key) const override;
    bool SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    bool Save() override;

    int SaveCount() const { return saveCount; }
    int WriteCount() const { return writeCount; }
    const std::map<std::string, int, std::less<>>& Entries() const { return entries; }
    void ClearAll() { entries.clear(); }

protected:
    std::map<std::string, int, std::less<>> entries;

private:
    int saveCount = 0;
    int writeCount = 0;
};

// A small text file:
//   mossglade-prefs 1
//   <key>=<value>
// Save() writes "<file>.tmp", flushes it to disk and renames it over the file,
// so a crash or power loss mid-save leaves the old or the new file, never a
// torn one. A missing file reads as empty. An unreadable or malformed file
// (bad header, a bad line, a value outside 32 bits, a truncated last line)
// reads as missing keys and is moved aside to "<file>.corrupt" (never silently
// overwritten); LastMessage() says what happened.
class FilePreferences : public MemoryPreferences {
public:
    explicit FilePreferences(std::filesystem::path file);

    bool Save() override;
    // Re-read the file (the constructor already did once).
    void Load();

    const std::filesystem::path& Path() const { return path; }
    const std::string& LastMessage() const { return lastMessage; }

    // Parse file contents; false when malformed. Exposed for tests and fuzzing.
    static bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& out);
    static std::string Serialize(const std::map<std::string, int, std::less<>>& entries);

private:
    std::filesystem::path path;
    std::string lastMessage;
};

namespace Preferences {
PreferencesStore& Current();
// Install the process's store (not owned; must outlive its use). nullptr
// returns to the built-in in-memory store.
void SetCurrent(PreferencesStore* store);
}  // namespace Preferences
