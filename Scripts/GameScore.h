#pragma once
// The game's score: its instruments, themes and stingers, written in
// Scripts/GameScore.cpp as one text a composer edits (the notation is
// MusicScore's). MusicDirector picks what plays from the game's state.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/MusicScore.h"

class GameScore {
public:
    GameScore() = delete;

    // The themes and stingers the director asks for by name.
    static constexpr std::string_view Title = "title";
    static constexpr std::string_view Rooms = "rooms";
    static constexpr std::string_view Boss = "boss";
    static constexpr std::string_view Cleared = "cleared";
    static constexpr std::string_view Win = "win";
    static constexpr std::string_view Lose = "lose";

    static std::string_view Text();

    struct Read {
        std::shared_ptr<const MusicScore> score;
        std::vector<std::string> problems;  // empty for the game's own score (a test holds it)
    };
    // Reads the text into a score (a fraction of a millisecond).
    static Read Make();
};
