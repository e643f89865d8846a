/*
 * Reads and writes the two lasting numbers through whichever preferences store is current. Each
 * write declares the merge rules, changes its keys and saves at once. The outcome of a save is not
 * returned to the caller; it surfaces through Notice(), which combines the store's own trouble
 * with the one flag kept here.
 */
#include "Scripts/MetaSave.h"

#include <climits>

#include "platform/core/Preferences.h"

namespace {
// A store that refused a save without saying why (the line still shows).
const PreferencesStore* silentFailure = nullptr;

// A failure is noted here only when the store gives no trouble of its own. A later successful save
// clears the note, but only for the same store.
void Save(PreferencesStore& store) {
    const bool saved = store.Save();
    if (saved) {
        if (silentFailure == &store) silentFailure = nullptr;
    } else if (store.Trouble().kind == PreferencesTrouble::Kind::None) {
        silentFailure = &store;
    }
}
}  // namespace

int MetaSave::TotalCoins() { return Preferences::Current().GetInt(CoinsKey, 0); }

int MetaSave::BestRoom() { return Preferences::Current().GetInt(BestRoomKey, 0); }

void MetaSave::DeclareMerges(PreferencesStore& store) {
    store.SetMerge(CoinsKey, PreferencesStore::Merge::Sum);
    store.SetMerge(BestRoomKey, PreferencesStore::Merge::Max);
}

void MetaSave::AddCoins(int amount) {
    if (amount < 1) return;
    // The test subtracts from the limit because adding first could itself overflow. With a total
    // of 2147483640 and 10 more coins, the total exceeds 2147483637, so the limit is stored.
    int total = TotalCoins();
    // A signed overflow would corrupt a lifetime of coins: hold at the top.
    int banked = total > INT_MAX - amount ? INT_MAX : total + amount;
    PreferencesStore& store = Preferences::Current();
    DeclareMerges(store);
    store.SetInt(CoinsKey, banked);
    Save(store);
}

void MetaSave::RecordRoom(int room) {
    // An equal room returns too, so reaching the record again costs no save.
    if (BestRoom() >= room) return;
    PreferencesStore& store = Preferences::Current();
    DeclareMerges(store);
    store.SetInt(BestRoomKey, room);
    Save(store);
}

void MetaSave::ResetAll() {
    PreferencesStore& store = Preferences::Current();
    DeclareMerges(store);
    store.DeleteKey(CoinsKey);
    store.DeleteKey(BestRoomKey);
    Save(store);
}

std::string MetaSave::Notice() {
    const PreferencesStore& store = Preferences::Current();
    const PreferencesTrouble trouble = store.Trouble();
    switch (trouble.kind) {
    case PreferencesTrouble::Kind::CannotRead: return "Progress can't be read, so this session won't be saved";
    case PreferencesTrouble::Kind::NewerFormat:
        return "Progress was saved by a newer version, so this session won't be saved";
    case PreferencesTrouble::Kind::SaveFailed:
        return trouble.reason.empty() ? "Progress not saved" : "Progress not saved: " + trouble.reason;
    case PreferencesTrouble::Kind::None: break;
    }
    // The pointer is only compared, never followed, so a note about another store does not show
    // here.
    return silentFailure == &store ? "Progress not saved" : "";
}
