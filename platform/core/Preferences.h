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
//
// Two copies of the game (two windows, two browser tabs) may share one store.
// A store that keeps its entries outside the process (platform/storage: the
// desktop's file, the web page's storage) saves by merging: it re-reads what is
// stored, and for every key this copy changed since it last read or saved
// writes the value its Merge rule gives; keys this copy never changed keep
// whatever is stored. Nothing one copy banked is lost to another.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

using PreferenceEntries = std::map<std::string, int, std::less<>>;

// Why progress is not being kept, in words for the player.
struct PreferencesTrouble {
    enum class Kind {
        None,
        CannotRead,   // the stored progress exists but cannot be read: it is left alone, saving is off
        NewerFormat,  // written by a newer version of the game: read what is understood, saving is off
        SaveFailed,   // the last save failed; `reason` says why ("disk full"); clears when one succeeds
    };
    Kind kind = Kind::None;
    std::string reason;
};

class PreferencesStore {
public:
    // How a save combines this copy's value of a key with the stored one.
    enum class Merge {
        Latest,  // this copy's value (a setting as the player last set it here)
        Max,     // the larger (a record)
        Sum,     // the stored value plus what this copy added since it last read or saved (a counter; saturates)
    };

    virtual ~PreferencesStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual bool SetInt(std::string_view key, int value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Make what was written survive a restart. Returns false if it could not;
    // Trouble() then says why.
    virtual bool Save() = 0;

    // Declares how `key` merges on save (Latest when never declared). A store
    // that lives only in this process has nothing to merge with and ignores it.
    virtual void SetMerge(std::string_view key, Merge rule) {
        (void)key;
        (void)rule;
    }
    virtual PreferencesTrouble Trouble() const { return {}; }
    // A store whose last save failed for a passing reason (a lock another copy
    // held, a read error) tries it again. Hosts call this once a frame, so it
    // must never wait; `leaving` (the game is quitting) may wait a little.
    virtual void RetryFailedSave(bool leaving) { (void)leaving; }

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
    const PreferenceEntries& Entries() const { return entries; }
    void ClearAll() { entries.clear(); }

protected:
    PreferenceEntries entries;

private:
    int saveCount = 0;
    int writeCount = 0;
};

namespace Preferences {
PreferencesStore& Current();
// Install the process's store (not owned; must outlive its use). nullptr
// returns to the built-in in-memory store.
void SetCurrent(PreferencesStore* store);
}  // namespace Preferences
