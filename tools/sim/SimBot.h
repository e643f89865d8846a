#pragma once
// The simulator plays with the game's own bot (Scripts/GardenBot.h).

#include "Scripts/GardenBot.h"

namespace sim {
using BotTuning = ::BotTuning;
using Bot = ::GardenBot;
}  // namespace sim
