/*
 * Turns the game state and room number into a theme request on every update, and state changes
 * into stingers. Update() needs the score loaded and a game manager present before it looks at the
 * state.
 */
#include "Scripts/MusicDirector.h"

#include "Scripts/GameScore.h"
#include "Scripts/RoomManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MusicPlayer.h"

MusicDirector::Choice MusicDirector::ChoiceFor(GameState state, int room) {
    switch (state) {
        case GameState::Menu: return {GameScore::Title, 1};
        case GameState::Playing:
        case GameState::Draft:
            // The check for a room above 0 matters because 0 divides evenly and would otherwise
            // pick the boss theme at level 0.
            if (room > 0 && room % RoomManager::BossRoomEvery == 0) return {GameScore::Boss, room / RoomManager::BossRoomEvery};
            return {GameScore::Rooms, room < 1 ? 1 : room};
        case GameState::GameOver:
        case GameState::Win: return {{}, 1};
    }
    return {{}, 1};
}

void MusicDirector::Update() {
    MusicPlayer& music = AudioOutput::Music();
    if (!music.HasScore()) {
        if (++framesSeen < 2) return;
        music.SetScore(GameScore::Make().score);
    }
    const GameManager* gm = GameManager::Instance();
    if (gm == nullptr) return;
    const GameState state = gm->State();
    // The first state seen only sets the baseline, so starting up in any state plays no stinger.
    if (stateSeen && state != lastState) {
        if (lastState == GameState::Playing && state == GameState::Draft) music.Sting(GameScore::Cleared);
        if (state == GameState::Win) music.Sting(GameScore::Win);
        if (state == GameState::GameOver) music.Sting(GameScore::Lose);
    }
    stateSeen = true;
    lastState = state;
    const RoomManager* rooms = RoomManager::Instance();
    // Without a room manager the choice falls back to room 1.
    const Choice choice = ChoiceFor(state, rooms ? rooms->CurrentRoom() : 1);
    music.Play(choice.theme, choice.level);
    music.SetQuiet(state == GameState::Draft);
}
