#pragma once
// The run's state machine and the one place where a run begins and ends.
//
// Who acts depends on State(): only in Playing does the hero move and fire, do
// enemies act, does the second sprout shoot and does the room manager look for
// a cleared room. Every collaborator reference may be absent; each call on one
// is made only when it is present, so the game manager works with any subset.

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class RoomManager;
class HUD;
class AbilityDraft;
class MainMenu;
class PlayerController;
class EnemyBase;
class PauseMenu;

enum class GameState : std::int32_t { Menu = 0, Playing = 1, Draft = 2, GameOver = 3, Win = 4 };

// The state's name as written in traces and debug output ("Menu", "GameOver");
// "Unknown" for a value outside the enum.
constexpr const char* ToString(GameState state) {
    switch (state) {
        case GameState::Menu: return "Menu";
        case GameState::Playing: return "Playing";
        case GameState::Draft: return "Draft";
        case GameState::GameOver: return "GameOver";
        case GameState::Win: return "Win";
    }
    return "Unknown";
}

class GameManager : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    // The one game manager, or nullptr when there is none.
    static GameManager* Instance() { return instance.Get(); }

    // Set when the scene is composed; any of them may be absent.
    Ref<RoomManager> roomManager;
    Ref<HUD> hud;
    Ref<AbilityDraft> draft;
    Ref<MainMenu> mainMenu;
    Ref<PlayerController> player;
    Ref<PauseMenu> pauseMenu;

    GameState State() const { return state; }
    // Kept after a run ends (the end panel shows them) until the next StartRun.
    int RunCoins() const { return runCoins; }
    int RoomsCleared() const { return roomsCleared; }

    static constexpr float SpawnX = 0.0f;
    static constexpr float SpawnY = -1.5f;
    static constexpr int RoomClearHeal = 6;

    // "PLAY" and "Play Again".
    void StartRun();
    // Called by an enemy as it dies, in any state; after the run has ended
    // (the petals still turn) the kill's coins are banked at once.
    void OnEnemyKilled(EnemyBase& enemy);
    // Called by the room manager when no enemy is left.
    void OnRoomCleared();
    // Called by the draft screen after the power-up was applied.
    void OnDraftChosen();
    // "Main Menu" on the end panel.
    void BackToMenu();

    // Pausing, only during Playing: while Paused() the world is not stepped
    // (whoever steps the scene asks), and the pause menu shows. `away`: the
    // player left (the window lost focus, the tab was hidden) rather than
    // asking; the panel then says how to play on. State() stays Playing.
    void Pause(bool away = false);
    void Resume();
    bool Paused() const { return paused; }
    bool PausedAway() const { return paused && pausedAway; }
    // "Quit run": banks the run's coins as a loss does and returns to the
    // title screen. Only during Playing.
    void QuitRun();

protected:
    void Awake() override;
    void Start() override;

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    void WinRun();
    void HandlePlayerDeath();

    static inline Ref<GameManager> instance;
    GameState state = GameState::Menu;
    int runCoins = 0;
    int roomsCleared = 0;
    bool paused = false;
    bool pausedAway = false;
};
