#pragma once
// The daily garden's par: the game's bot (GardenBot) plays the day's seed
// headless, beside the player's game, from the run's first room to its end, as
// fast as the machine goes (well under half a second for a whole run).

#include <cstdint>
#include <vector>

struct DailyPar {
    bool won = false;
    int room = 0;
    int coins = 0;
    double milliseconds = 0.0;  // wall time it took
};

// The seed every player gets on `yyyymmdd` (DailyGarden's, for the hosts).
std::uint64_t DailyGardenSeed(int yyyymmdd);

// Makes a side game: call it while no other side game is alive.
DailyPar PlayDailyPar(std::uint64_t seed, double maxRunSeconds = 900.0);

// The same bot's run on any seed, kept as a run record (RunRecord's bytes in
// `record`, empty when no run ended) so it can be checked anywhere else: begun
// as that day's garden is when `dailyDate` is given (its seed is the day's
// then), else by a press on PLAY, as a player begins one.
DailyPar PlayBotRun(std::uint64_t seed, int dailyDate, std::vector<std::uint8_t>& record,
                    double maxRunSeconds = 900.0);
