#pragma once
// The daily garden: one run a day on a seed that comes from the date (UTC),
// the same for every player that day, with the day's best room and coins kept
// beside the progress and the game's bot's result on the same seed as par.
//
// The three numbers live in the preferences store under keys of their own,
// each holding the day and the number together (day * 100 + room, day *
// 100000 + coins, counting days from 2025-01-01), so that merging with
// another copy of the game by taking the larger keeps the best of each for
// the latest day, and a new day starts afresh without anything being erased.

#include <cstdint>
#include <string>
#include <string_view>

class PreferencesStore;

class DailyGarden {
public:
    DailyGarden() = delete;

    static constexpr std::string_view RoomKey = "mossglade_daily_room";
    static constexpr std::string_view CoinsKey = "mossglade_daily_coins";
    static constexpr std::string_view BotKey = "mossglade_daily_bot";

    // Today in UTC as yyyymmdd.
    static int Today();
    // The date of `unixSeconds` in UTC as yyyymmdd.
    static int DateOf(std::int64_t unixSeconds);
    // The seed every player gets on `yyyymmdd`.
    static std::uint64_t SeedFor(int yyyymmdd);

    // The room kept for a won run (above the last room: a win beats any room).
    static constexpr int SavedGarden = 11;

    // The day's best room and coins (0 when no daily run was played that day).
    static int BestRoom(int yyyymmdd);
    static int BestCoins(int yyyymmdd);
    // A daily run of `yyyymmdd` ended in `room` with `coins`: kept if better.
    static void RecordRun(int yyyymmdd, int room, int coins);
    // The bot's room on that day's seed, once worked out (0 before).
    static int BotRoom(int yyyymmdd);
    static void RecordBot(int yyyymmdd, int room);

    // The title's line: "Today: Room 4 · 31 coins · Bot reached Room 6", or
    // "Bot reached Room 6" before the day's first run.
    static std::string TitleLine(int yyyymmdd);

    // The three keys merge by taking the larger (see the top).
    static void DeclareMerges(PreferencesStore& store);

    // Days since 2025-01-01 plus one (0 for a date before it).
    static int DayNumber(int yyyymmdd);
};
