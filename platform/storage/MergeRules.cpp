/*
 * Combines two versions of stored integers key by key, by the rule found for each key; a key
 * missing from the table counts as Latest. OntoStored settles one key against a known base.
 * Reconcile has no base, so it treats Sum the same way as Max.
 */
#include "platform/storage/MergeRules.h"

#include <algorithm>
#include <climits>

namespace MergeRules {

PreferencesStore::Merge RuleOf(const MergeTable& rules, std::string_view key) {
    auto it = rules.find(key);
    return it == rules.end() ? PreferencesStore::Merge::Latest : it->second;
}

int OntoStored(PreferencesStore::Merge rule, std::optional<int> stored, int mine, std::optional<int> base) {
    switch (rule) {
    case PreferencesStore::Merge::Latest: return mine;
    case PreferencesStore::Merge::Max: return stored ? std::max(*stored, mine) : mine;
    case PreferencesStore::Merge::Sum: {
        // The change since base is what gets added, in long long so nothing wraps: stored 12, mine
        // 15, base 10 give 17.
        const long long added = static_cast<long long>(mine) - base.value_or(0);
        const long long now = static_cast<long long>(stored.value_or(0)) + added;
        return now > INT_MAX ? INT_MAX : now < INT_MIN ? INT_MIN : static_cast<int>(now);
    }
    }
    return mine;
}

PreferenceEntries Reconcile(const MergeTable& rules, const PreferenceEntries& later, const PreferenceEntries& earlier) {
    PreferenceEntries out = later;
    for (const auto& [key, value] : earlier) {
        if (RuleOf(rules, key) == PreferencesStore::Merge::Latest) continue;
        auto it = out.find(key);
        if (it == out.end())
            out.emplace(key, value);
        else
            it->second = std::max(it->second, value);
    }
    return out;
}

}  // namespace MergeRules
