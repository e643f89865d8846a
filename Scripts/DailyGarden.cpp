/*
 * Keeps the best results of one day in a few stored integers, each packed as day number * scale +
 * result. Reading unpacks the value and gives 0 when it belongs to another day; writing replaces
 * it only with a larger one, so a later day wins over an earlier one and, within a day, the better
 * result wins.
 */
#include "Scripts/DailyGarden.h"

#include <algorithm>
#include <ctime>

#include "platform/core/Preferences.h"

namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr int RoomScale = 100;
constexpr int CoinScale = 100000;

int Stored(std::string_view key, int yyyymmdd, int scale) {
    const int day = DailyGarden::DayNumber(yyyymmdd);
    const int value = Preferences::Current().GetInt(key, 0);
    // With scale 100, day 10 and room 7 are stored as 1007: 1007 / 100 gives the day, 1007 % 100
    // the room.
    return day > 0 && value / scale == day ? value % scale : 0;
}

void Keep(std::string_view key, int yyyymmdd, int scale, int number) {
    const int day = DailyGarden::DayNumber(yyyymmdd);
    // Past these the packed value would not fit in the store's 32 bits.
    if (day <= 0 || day > 21000 || number <= 0) return;
    // Capped so that the result cannot spill into the day digits: room 120 is kept as 99.
    number = std::min(number, scale - 1);
    PreferencesStore& store = Preferences::Current();
    DailyGarden::DeclareMerges(store);
    // At most 21000 * 100000 + 99999 = 2100099999, still below the int limit of 2147483647.
    const int packed = day * scale + number;
    // Day 11 with room 1 packs to 1101 and beats 1007 from day 10.
    if (packed <= store.GetInt(key, 0)) return;
    store.SetInt(key, packed);
    store.Save();
}

}  // namespace

int DailyGarden::DateOf(std::int64_t unixSeconds) {
    std::int64_t days = unixSeconds / 86400;
    // Division truncates towards zero, so -1 second needs this step to land on 1969-12-31 instead
    // of 1970-01-01.
    if (unixSeconds % 86400 < 0) --days;
    // Civil from days (the inverse of the above).
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int doe = static_cast<int>(days - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March here: 9 becomes December, 10 becomes January, which the next line counts
    // into the following year.
    const int m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    return static_cast<int>(y * 10000 + m * 100 + d);
}

int DailyGarden::Today() { return DateOf(static_cast<std::int64_t>(std::time(nullptr))); }

std::uint64_t DailyGarden::SeedFor(int yyyymmdd) {
    // splitmix64 of the date: neighbouring days get unrelated gardens.
    std::uint64_t z = static_cast<std::uint64_t>(yyyymmdd) + 0x6D6F737367616C64ull;  // "mossgald"
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Counts from 1 on 2025-01-01, so 2025-02-01 is 32. Earlier dates give 0, for which nothing is
// stored or read.
int DailyGarden::DayNumber(int yyyymmdd) {
    const std::int64_t days = DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100) -
                              DaysFromCivil(2025, 1, 1);
    return days < 0 ? 0 : static_cast<int>(days + 1);
}

int DailyGarden::BestRoom(int d) { return Stored(RoomKey, d, RoomScale); }
int DailyGarden::BestCoins(int d) { return Stored(CoinsKey, d, CoinScale); }
int DailyGarden::BotRoom(int d) { return Stored(BotKey, d, RoomScale); }

// Room and coins are kept apart, so the two bests may come from different runs.
void DailyGarden::RecordRun(int d, int room, int coins) {
    Keep(RoomKey, d, RoomScale, room);
    Keep(CoinsKey, d, CoinScale, coins);
}

void DailyGarden::RecordBot(int d, int room) { Keep(BotKey, d, RoomScale, room); }

// Empty when the day has no results. Coins appear only beside a room, and the separator only when
// both halves are there.
std::string DailyGarden::TitleLine(int d) {
    std::string line;
    if (const int room = BestRoom(d); room > 0)
        line = "Today: " + (room >= SavedGarden ? std::string("garden saved") : "Room " + std::to_string(room)) +
               " \u00b7 " + std::to_string(BestCoins(d)) + " coins";
    if (const int bot = BotRoom(d); bot > 0)
        line += (line.empty() ? "" : " \u00b7 ") +
                (bot >= SavedGarden ? std::string("Bot saved the garden") : "Bot reached Room " + std::to_string(bot));
    return line;
}

// Taking the larger value suits the packing, since the day fills the high digits.
void DailyGarden::DeclareMerges(PreferencesStore& store) {
    store.SetMerge(RoomKey, PreferencesStore::Merge::Max);
    store.SetMerge(CoinsKey, PreferencesStore::Merge::Max);
    store.SetMerge(BotKey, PreferencesStore::Merge::Max);
}
