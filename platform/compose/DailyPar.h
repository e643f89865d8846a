#pragma once
// The daily garden's par: the game's bot (GardenBot) plays the day's seed
// headless, beside the player's game, from the run's first room to its end, as
// fast as the machine goes (well under half a second for a whole run).

#include <cstdint>

struct DailyPar {
    bool won = false;
    int room = 0;
    int coins = 0;
    double milliseconds = 0.0;  // wall time it took
};

// Makes a side game: call it while no other side game is alive.
DailyPar PlayDailyPar(std::uint64_t seed, double maxRunSeconds = 900.0);
