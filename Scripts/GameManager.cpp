#include "Scripts/GameManager.h"

#include "Scripts/MetaSave.h"
#include "platform/core/Scene.h"

void GameManager::Awake() {
    instance = this;
    state = GameState::Menu;
}

void GameManager::Start() {
    // Runs after every creation step in the scene, so the hero's health exists.
    GetScene().GetClock().SetTimeScale(1.0f);
}

void GameManager::StartRun() {
    runCoins = 0;
    roomsCleared = 0;
    state = GameState::Playing;
}

void GameManager::OnEnemyKilled(EnemyBase& enemy) {
    (void)enemy;
}

void GameManager::OnRoomCleared() {
    if (state != GameState::Playing) return;
    roomsCleared += 1;
    state = GameState::Draft;
    // Without a draft screen the run goes straight on into the next room.
    OnDraftChosen();
}

void GameManager::OnDraftChosen() {
    if (state != GameState::Draft) return;
    state = GameState::Playing;
}

void GameManager::WinRun() {
    state = GameState::Win;
    MetaSave::AddCoins(runCoins);
}

void GameManager::HandlePlayerDeath() {
    if (state == GameState::GameOver) return;
    state = GameState::GameOver;
    MetaSave::AddCoins(runCoins);
}

void GameManager::BackToMenu() {
    state = GameState::Menu;
}
