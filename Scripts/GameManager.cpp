#include "Scripts/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SoundManager.h"
#include "platform/core/Scene.h"

void GameManager::Awake() {
    instance = this;
    state = GameState::Menu;
}

void GameManager::Start() {
    // Runs after every creation step in the scene, so the hero's health exists.
    if (PlayerController* hero = player.Get()) {
        if (PlayerHealth* health = hero->Health()) health->OnDeath.Add(this, [this] { HandlePlayerDeath(); });
    }
    if (MainMenu* menu = mainMenu.Get()) menu->Show();
    if (HUD* overlay = hud.Get()) overlay->RefreshAll();
    GetScene().GetClock().SetTimeScale(1.0f);
}

void GameManager::StartRun() {
    Resume();
    runCoins = 0;
    roomsCleared = 0;
    if (RoomManager* rooms = roomManager.Get()) rooms->ResetRooms();
    if (PlayerController* hero = player.Get()) {
        hero->Object().SetActive(true);
        hero->ResetForRun({SpawnX, SpawnY, 0.0f});
    }
    if (MainMenu* menu = mainMenu.Get()) menu->Hide();
    if (HUD* overlay = hud.Get()) {
        overlay->HideEndPanel();
        // The room is still 0 here; the HUD shows it as room 1.
        overlay->RefreshAll();
    }
    state = GameState::Playing;
    if (RoomManager* rooms = roomManager.Get()) rooms->StartRoom(1);
}

void GameManager::OnEnemyKilled(EnemyBase& enemy) {
    // Saturates rather than overflowing, like the lifetime total.
    const std::int64_t sum = static_cast<std::int64_t>(runCoins) + enemy.coinValue;
    runCoins = static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    if (HUD* overlay = hud.Get()) overlay->RefreshCoins();
    // The run's coins were banked when it ended, but the petals keep turning
    // over a dead hero and a burn may still finish an enemy: such a kill's
    // coins are banked at once and the end panel says so, or the HUD would
    // show coins the player never keeps.
    if (state == GameState::GameOver || state == GameState::Win) {
        MetaSave::AddCoins(enemy.coinValue);
        if (HUD* overlay = hud.Get()) overlay->ShowEndPanel(state == GameState::Win, roomsCleared, runCoins);
    }
}

void GameManager::OnRoomCleared() {
    if (state != GameState::Playing) return;
    roomsCleared += 1;
    if (PlayerController* hero = player.Get()) {
        if (PlayerHealth* health = hero->Health()) health->Heal(static_cast<float>(RoomClearHeal));
    }
    if (HUD* overlay = hud.Get()) overlay->RefreshAll();
    if (RoomManager* rooms = roomManager.Get(); rooms && rooms->CurrentRoom() >= RoomManager::FinalRoom) {
        WinRun();
        return;
    }
    state = GameState::Draft;
    Resume();  // nothing runs now, so there is nothing to pause
    if (AbilityDraft* screen = draft.Get()) {
        screen->Show();
    } else {
        // Without a draft screen the run goes straight on into the next room.
        OnDraftChosen();
    }
}

void GameManager::OnDraftChosen() {
    if (state != GameState::Draft) return;
    state = GameState::Playing;
    if (RoomManager* rooms = roomManager.Get()) rooms->StartRoom(rooms->CurrentRoom() + 1);
    if (HUD* overlay = hud.Get()) overlay->RefreshAll();
}

void GameManager::WinRun() {
    state = GameState::Win;
    Resume();
    MetaSave::AddCoins(runCoins);
    Projectile::ClearAll();
    if (SoundManager* sound = SoundManager::Instance()) sound->Win();
    if (HUD* overlay = hud.Get()) overlay->ShowEndPanel(true, roomsCleared, runCoins);
}

void GameManager::HandlePlayerDeath() {
    if (state == GameState::GameOver) return;
    state = GameState::GameOver;
    Resume();
    MetaSave::AddCoins(runCoins);
    Projectile::ClearAll();
    if (SoundManager* sound = SoundManager::Instance()) sound->Lose();
    if (HUD* overlay = hud.Get()) overlay->ShowEndPanel(false, roomsCleared, runCoins);
}

void GameManager::BackToMenu() {
    Resume();
    if (RoomManager* rooms = roomManager.Get()) rooms->ResetRooms();
    state = GameState::Menu;
    if (HUD* overlay = hud.Get()) overlay->HideEndPanel();
    if (AbilityDraft* screen = draft.Get()) screen->Hide();
    // The title screen reads the lifetime totals afresh.
    if (MainMenu* menu = mainMenu.Get()) menu->Show();
}

void GameManager::Pause(bool away) {
    if (state != GameState::Playing) return;
    // Leaving while already paused keeps the player's own pause as it was.
    if (!paused) pausedAway = away;
    paused = true;
    // The thumb on the stick is let go: after the pause it takes it afresh.
    if (PlayerController* hero = player.Get()) {
        if (Joystick* stick = hero->joystick.Get()) stick->Release();
    }
    if (PauseMenu* menu = pauseMenu.Get()) menu->Show(PausedAway());
}

void GameManager::Resume() {
    if (!paused) return;
    paused = false;
    pausedAway = false;
    if (PauseMenu* menu = pauseMenu.Get()) menu->Hide();
}

void GameManager::QuitRun() {
    if (state != GameState::Playing) return;
    Resume();
    MetaSave::AddCoins(runCoins);
    Projectile::ClearAll();
    BackToMenu();
}
