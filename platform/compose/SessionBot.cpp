#include "platform/compose/SessionBot.h"

#include "Scripts/GameManager.h"
#include "platform/compose/GameSession.h"
#include "tools/sim/SimBot.h"

namespace {
// A press every this many frames on a screen: slow enough for the draft's
// cards to rise and the focus to show between the two presses.
constexpr std::uint64_t PressEvery = 30;
constexpr float KeyThreshold = 0.38f;
}  // namespace

BotKeys SessionBot::Decide(const GameSession& session) {
    static const sim::Bot bot;
    BotKeys keys;
    ++frame;
    const GameManager* gm = session.Game().gameManager.Get();
    if (!gm) return keys;
    const bool pressNow = frame % PressEvery == 0;
    if (gm->State() != GameState::Playing) {
        keys.confirm = pressNow;
        return keys;
    }
    if (gm->Paused()) {
        keys.pause = pressNow;
        return keys;
    }
    const Vec2 d = bot.Decide();
    keys.left = d.x < -KeyThreshold;
    keys.right = d.x > KeyThreshold;
    keys.down = d.y < -KeyThreshold;
    keys.up = d.y > KeyThreshold;
    return keys;
}
