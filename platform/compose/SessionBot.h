#pragma once
// A bot that plays a session as a player at a keyboard would, for automated
// runs of a real host (the desktop game's --bot, its kill tests): on the
// title it presses Enter (Continue when a run is kept, else PLAY), on a draft
// and the end panel Enter (the focus first, then the card or "Play Again"),
// on the pause panel P, and in play the arrow keys the simulator's bot
// chooses (it walks away from danger and stands still to shoot).

#include <cstdint>

class GameSession;

struct BotKeys {
    bool left = false, right = false, up = false, down = false;
    bool confirm = false;  // Enter this frame
    bool pause = false;    // P this frame
};

class SessionBot {
public:
    BotKeys Decide(const GameSession& session);

private:
    std::uint64_t frame = 0;
};
