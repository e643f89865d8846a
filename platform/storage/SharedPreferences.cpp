/*
 * Tracks which keys this copy changed and merges them over what another copy stored. SetInt and
 * DeleteKey mark keys in changed, MergedOnto applies them to a stored set, and Synced clears the
 * marks after a save. Absorb keeps them, so the same change is merged again later.
 */
#include "platform/storage/SharedPreferences.h"

#include <optional>

namespace {
std::optional<int> Find(const PreferenceEntries& entries, std::string_view key) {
    auto it = entries.find(key);
    return it == entries.end() ? std::nullopt : std::optional<int>(it->second);
}
}  // namespace

bool SharedPreferences::SetInt(std::string_view key, int value) {
    if (!MemoryPreferences::SetInt(key, value)) return false;
    changed.emplace(key);
    return true;
}

void SharedPreferences::DeleteKey(std::string_view key) {
    MemoryPreferences::DeleteKey(key);
    // Marked even when the key was absent here, so a stored value is still erased.
    if (IsValidKey(key)) changed.emplace(key);
}

void SharedPreferences::SetMerge(std::string_view key, Merge rule) { rules.insert_or_assign(std::string(key), rule); }

PreferenceEntries SharedPreferences::MergedOnto(const PreferenceEntries& stored) const {
    PreferenceEntries out = stored;
    for (const std::string& key : changed) {
        auto mine = entries.find(key);
        if (mine == entries.end()) {  // deleted here: deleted there
            out.erase(key);
            continue;
        }
        out.insert_or_assign(key, MergeRules::OntoStored(MergeRules::RuleOf(rules, key), Find(stored, key),
                                                         mine->second, Find(base, key)));
    }
    return out;
}

void SharedPreferences::Absorb(const PreferenceEntries& stored) {
    // Merging comes first as it needs the old base: under Sum, base 10, mine 15, stored 12 give 17
    // over a new base of 12, still 5 to add.
    entries = MergedOnto(stored);
    base = stored;
}

void SharedPreferences::Synced(const PreferenceEntries& written) {
    entries = written;
    base = written;
    changed.clear();
}
