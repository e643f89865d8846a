#pragma once
// The rules by which two copies of the game combine what they stored, written
// once for every store kept outside the process (the desktop's file, the web
// page's storage).
//
//   Latest  a setting: as the player last set it
//   Max     a record: the larger
//   Sum     a counter: what is stored plus what this copy added (saturating)

#include <map>
#include <optional>
#include <string>

#include "platform/core/Preferences.h"

using MergeTable = std::map<std::string, PreferencesStore::Merge, std::less<>>;

namespace MergeRules {

PreferencesStore::Merge RuleOf(const MergeTable& rules, std::string_view key);

// A save: the value this copy writes for a key it changed. `stored` is what is
// stored now, `base` what was stored when this copy last read or saved.
int OntoStored(PreferencesStore::Merge rule, std::optional<int> stored, int mine, std::optional<int> base);

// Two whole copies of one store's history (the web page's localStorage item
// and its IndexedDB record): counters and records the larger (both counted
// the same coins up to where they part), settings from the later copy (absent
// there: deleted there).
PreferenceEntries Reconcile(const MergeTable& rules, const PreferenceEntries& later, const PreferenceEntries& earlier);

}  // namespace MergeRules
