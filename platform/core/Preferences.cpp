/*
 * Validates keys, keeps the in-memory entries in a map, and selects the store the process uses.
 * One static pointer makes that choice: while it is null, Current() falls back to a built-in
 * store, made on first use, whose entries stay put while another store is installed.
 */
#include "platform/core/Preferences.h"

bool PreferencesStore::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 200) return false;
    for (char c : key) {
        // Bytes above 127 fail either way: they are negative where char is signed and above '~'
        // where it is not.
        if (c <= ' ' || c > '~' || c == '=') return false;
    }
    return true;
}

// --- in memory -----------------------------------------------------------------

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = entries.find(key);
    return it == entries.end() ? defaultValue : it->second;
}

bool MemoryPreferences::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

bool MemoryPreferences::SetInt(std::string_view key, int value) {
    if (!IsValidKey(key)) return false;
    // Overwrites an existing entry. The count rises even if the value is unchanged, but not for a
    // refused key.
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
