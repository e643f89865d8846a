#pragma once
// The preferences store of the web page: the same entries and text format as
// the desktop's file, kept as one localStorage item, so a save replaces every
// entry at once and can never be half written.
//
// Storage the browser refuses (private browsing, a sandboxed frame, a full
// quota, cookies blocked) reads as empty and fails saves quietly: the game plays
// on with what it has in memory. A stored value that cannot be read back is
// kept aside under StorageKey + ".corrupt" and the store starts empty, as the
// desktop moves a damaged file aside.
//
// The page also asks the browser to keep the site's storage persistent where it
// offers that, so the best room is not evicted with the cache.

#include <string>

#include "platform/core/Preferences.h"

class WebPreferences final : public MemoryPreferences {
public:
    static constexpr const char* StorageKey = "mossglade-prefs";
    static constexpr const char* CorruptKey = "mossglade-prefs.corrupt";
    // Anything larger than this under our key is not ours to parse.
    static constexpr int MaxStoredBytes = 1 << 16;

    WebPreferences();

    bool Save() override;
    // Re-read localStorage (the constructor already did once).
    void Load();

    // False when the last read or write was refused by the browser.
    bool StorageAvailable() const { return storageAvailable; }
    const std::string& LastMessage() const { return lastMessage; }

private:
    bool storageAvailable = true;
    std::string lastMessage;
};
