#pragma once
// The bookkeeping of a store kept outside the process: what was stored when
// this copy last read or saved (`base`), which keys it changed since, and the
// merge rule of each key. The file store and the web store both stand on it.

#include <set>
#include <string>
#include <string_view>

#include "platform/core/Preferences.h"
#include "platform/storage/MergeRules.h"

class SharedPreferences : public MemoryPreferences {
public:
    bool SetInt(std::string_view key, int value) override;
    void DeleteKey(std::string_view key) override;
    void SetMerge(std::string_view key, Merge rule) override;

    // What a save would write over `stored`: stored values, with every key this
    // copy changed merged by its rule.
    PreferenceEntries MergedOnto(const PreferenceEntries& stored) const;
    // Takes in what another copy stored, keeping this copy's unsaved changes
    // pending (they merge again at the next save).
    void Absorb(const PreferenceEntries& stored);
    // `written` is now what is stored: nothing is pending any more.
    void Synced(const PreferenceEntries& written);
    bool HasPendingChanges() const { return !changed.empty(); }

protected:
    PreferenceEntries base;
    std::set<std::string, std::less<>> changed;
    MergeTable rules;
};
