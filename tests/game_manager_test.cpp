// The run's state machine on its own: every collaborator absent, so each call
// on one is skipped and the flow of states, counters and saves shows plainly.
#include <gtest/gtest.h>

#include "Scripts/GameManager.h"
#include "Scripts/MetaSave.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"

namespace {

// Fixture with a scene that holds nothing but the manager. Preferences go to an in-memory store
// whose save counter lets a test prove that nothing was written.
class LoneGameManager : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is installed before the manager exists, so whatever the manager reads or saves
        // from its first moment goes to memory.
        Preferences::SetCurrent(&store);
        gm = scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
        scene.Step(1.0f / 60.0f);
    }
    // The current store is a plain pointer to a fixture member. It is cleared before that member
    // is destroyed, or later code would reach a dead object.
    void TearDown() override { Preferences::SetCurrent(nullptr); }

    MemoryPreferences store;
    Scene scene;
    GameManager* gm = nullptr;
};

}  // namespace

TEST_F(LoneGameManager, StartsInMenuAsTheOneInstanceWithTimeScaleOne) {
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(gm->State(), GameState::Menu);
    EXPECT_EQ(gm->RunCoins(), 0);
    EXPECT_EQ(gm->RoomsCleared(), 0);
    EXPECT_EQ(scene.GetClock().TimeScale(), 1.0f);
}

TEST_F(LoneGameManager, StateValuesAreTheStoredIntegers) {
    // The numbers are fixed on purpose: inserting or reordering a state would shift the ones after
    // it and fail here.
    EXPECT_EQ(static_cast<int>(GameState::Menu), 0);
    EXPECT_EQ(static_cast<int>(GameState::Playing), 1);
    EXPECT_EQ(static_cast<int>(GameState::Draft), 2);
    EXPECT_EQ(static_cast<int>(GameState::GameOver), 3);
    EXPECT_EQ(static_cast<int>(GameState::Win), 4);
}

TEST_F(LoneGameManager, RoomClearedWithoutDraftScreenGoesStraightOn) {
    gm->StartRun();
    EXPECT_EQ(gm->State(), GameState::Playing);
    // With no screen to wait for, this call also completes the draft step, so a caller never sees
    // Draft afterwards. The room is still counted exactly once.
    gm->OnRoomCleared();
    EXPECT_EQ(gm->State(), GameState::Playing) << "passes through Draft and ends Playing in the same call";
    EXPECT_EQ(gm->RoomsCleared(), 1);
    gm->OnRoomCleared();
    EXPECT_EQ(gm->RoomsCleared(), 2);
}

TEST_F(LoneGameManager, OutOfStateReportsChangeNothing) {
    // In the menu: neither a cleared room nor a chosen card does anything.
    gm->OnRoomCleared();
    gm->OnDraftChosen();
    EXPECT_EQ(gm->State(), GameState::Menu);
    EXPECT_EQ(gm->RoomsCleared(), 0);
    gm->StartRun();
    gm->OnDraftChosen();  // not in Draft
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_EQ(gm->RoomsCleared(), 0);
}

TEST_F(LoneGameManager, BackToMenuFromAnyStateAndStartRunResetsCounters) {
    gm->StartRun();
    gm->OnRoomCleared();
    gm->BackToMenu();
    EXPECT_EQ(gm->State(), GameState::Menu);
    EXPECT_EQ(gm->RoomsCleared(), 1) << "the figures stay until the next run starts";
    gm->StartRun();
    // The first run left a 1 behind, so a zero here proves a reset by StartRun.
    EXPECT_EQ(gm->RoomsCleared(), 0);
    EXPECT_EQ(gm->RunCoins(), 0);
    EXPECT_EQ(gm->State(), GameState::Playing);
}

TEST_F(LoneGameManager, NothingIsSavedWhileNoRunHasEnded) {
    gm->StartRun();
    gm->OnRoomCleared();
    gm->BackToMenu();
    // Clearing a room and then leaving through the menu is not an ended run, so neither step may
    // save.
    EXPECT_EQ(store.SaveCount(), 0);
    EXPECT_EQ(MetaSave::TotalCoins(), 0);
}
