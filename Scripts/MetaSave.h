#pragma once
// The two numbers that outlive a run and the process: the lifetime coin total
// and the best room ever reached. No state of its own: every read and write
// goes to the preferences store (Preferences::Current()), so the title screen
// always shows what is stored.
//
// The store may be shared with another copy of the game; the two keys merge on
// save as a counter (coins) and a record (best room), so neither copy's
// progress is lost to the other's save.

#include <string>
#include <string_view>

class PreferencesStore;

class MetaSave {
public:
    static constexpr std::string_view CoinsKey = "mossglade_coins_total";
    static constexpr std::string_view BestRoomKey = "mossglade_best_room";

    static int TotalCoins();
    static int BestRoom();
    // Bank a run's coins (amount < 1 does nothing). The total saturates at the
    // largest 32-bit value instead of wrapping round.
    static void AddCoins(int amount);
    // Raise the best room if `room` is higher.
    static void RecordRoom(int room);
    // Erase both numbers. No screen offers it.
    static void ResetAll();

    // Tells `store` how the two numbers merge with another copy's (done again
    // before every write, so any installed store knows).
    static void DeclareMerges(PreferencesStore& store);
    // One short line for the title and the end panel when progress is not
    // being kept ("Progress not saved: disk full"); empty when all is well.
    static std::string Notice();
};
