#include "Scripts/MetaSave.h"

#include <climits>

#include "platform/core/Preferences.h"

int MetaSave::TotalCoins() { return Preferences::Current().GetInt(CoinsKey, 0); }

int MetaSave::BestRoom() { return Preferences::Current().GetInt(BestRoomKey, 0); }

void MetaSave::AddCoins(int amount) {
    if (amount < 1) return;
    int total = TotalCoins();
    // A signed overflow would corrupt a lifetime of coins: hold at the top.
    int banked = total > INT_MAX - amount ? INT_MAX : total + amount;
    PreferencesStore& store = Preferences::Current();
    store.SetInt(CoinsKey, banked);
    store.Save();
}

void MetaSave::RecordRoom(int room) {
    if (BestRoom() >= room) return;
    PreferencesStore& store = Preferences::Current();
    store.SetInt(BestRoomKey, room);
    store.Save();
}

void MetaSave::ResetAll() {
    PreferencesStore& store = Preferences::Current();
    store.DeleteKey(CoinsKey);
    store.DeleteKey(BestRoomKey);
    store.Save();
}
