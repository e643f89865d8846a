#pragma once
// Chooses the music from the run's state, every frame:
//   title screen               the title theme
//   a room (and its draft)     the room theme at the room's number as its
//                              level, or the boss theme (level 1 in room 5,
//                              2 in room 10); the draft plays it quieter
//   a room cleared             the "cleared" stinger, then the theme again
//   the run won / lost         the "win" / "lose" stinger; then silence
//                              until the next run or the title
// Changes of theme wait for the bar line (MusicPlayer); stingers start at
// once, with the cue they belong to.
//
// The score is read in the frame after the first, so it costs the start-up
// nothing. The director only talks to AudioOutput::Music(): it plays no cue,
// draws no random number and stores nothing, so a run goes exactly as it
// would without music. Pausing is the session's to tell the music (the
// world, and this director with it, is not stepped while paused).

#include <string_view>

#include "Scripts/GameManager.h"
#include "platform/core/Behaviour.h"

class MusicDirector : public Behaviour {
public:
    // The theme and level the game asks for in `state` in `room`; an empty
    // name is silence.
    struct Choice {
        std::string_view theme;
        int level = 1;
    };
    static Choice ChoiceFor(GameState state, int room);

protected:
    void Update() override;

private:
    int framesSeen = 0;
    bool stateSeen = false;
    GameState lastState = GameState::Menu;
};
