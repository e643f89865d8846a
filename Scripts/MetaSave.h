#pragma once
// The two numbers that outlive a run and the process: the lifetime coin total
// and the best room ever reached. No state of its own: every read and write
// goes to the preferences store (Preferences::Current()), so the title screen
// always shows what is stored.

#include <string_view>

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
};
