// The run's state machine: first on its own, with every collaborator absent so
// each call on one is skipped, then in the composed game.
#include <gtest/gtest.h>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/RoomManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "support/TestGame.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"

namespace {

class LoneGameManager : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::SetCurrent(&store);
        gm = scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
        scene.Step(1.0f / 60.0f);
    }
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
    EXPECT_EQ(static_cast<int>(GameState::Menu), 0);
    EXPECT_EQ(static_cast<int>(GameState::Playing), 1);
    EXPECT_EQ(static_cast<int>(GameState::Draft), 2);
    EXPECT_EQ(static_cast<int>(GameState::GameOver), 3);
    EXPECT_EQ(static_cast<int>(GameState::Win), 4);
}

TEST_F(LoneGameManager, RoomClearedWithoutDraftScreenGoesStraightOn) {
    gm->StartRun();
    EXPECT_EQ(gm->State(), GameState::Playing);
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
    EXPECT_EQ(gm->RoomsCleared(), 0);
    EXPECT_EQ(gm->RunCoins(), 0);
    EXPECT_EQ(gm->State(), GameState::Playing);
}

TEST_F(LoneGameManager, NothingIsSavedWhileNoRunHasEnded) {
    gm->StartRun();
    gm->OnRoomCleared();
    gm->BackToMenu();
    EXPECT_EQ(store.SaveCount(), 0);
    EXPECT_EQ(MetaSave::TotalCoins(), 0);
}

// --- the same flow in the composed game -------------------------------------------

namespace {

class ComposedRun : public ::testing::Test {
protected:
    void SetUp() override {
        host.Step();
        gm = game.gameManager.Get();
    }

    PlayerHealth& Health() { return *game.hero->Health(); }
    // Press the first draft card's button, as a tap would once the cards
    // have risen into place.
    void PickFirstCard() {
        ASSERT_TRUE(host.RunUntil([&] { return game.draft->CardsReady(); }, 120));
        SceneObject* card = game.draft->Panel()->FindChild("DraftCard0");
        ASSERT_NE(card, nullptr);
        card->GetBehaviour<Button>()->Click();
    }
    void KillHero() { Health().TakeDamage(Health().currentHp + 1.0f); }
    // Play until the room is cleared (the hero shoots while standing still).
    bool ClearRoom() {
        return host.RunUntil([&] { return gm->State() != GameState::Playing; }, 60 * 120);
    }

    MemoryPreferences store;
    TestGame t{&store};
    HeadlessHost& host = t.host;
    const ComposedGame& game = t.game;
    GameManager* gm = nullptr;
};

}  // namespace

TEST_F(ComposedRun, SecondDeathReportBanksOnceAndFillsThePanelOnce) {
    gm->StartRun();
    ASSERT_TRUE(ClearRoom());
    ASSERT_EQ(gm->State(), GameState::Draft);
    PickFirstCard();
    ASSERT_EQ(gm->State(), GameState::Playing);
    host.RunSeconds(3.0f);
    const int coinsBefore = gm->RunCoins();
    ASSERT_GT(coinsBefore, 0);
    const int savesBefore = store.SaveCount();
    KillHero();
    EXPECT_EQ(gm->State(), GameState::GameOver);
    EXPECT_EQ(MetaSave::TotalCoins(), coinsBefore);
    EXPECT_EQ(store.SaveCount(), savesBefore + 1);
    Health().OnDeath.Invoke();  // a second report
    EXPECT_EQ(MetaSave::TotalCoins(), coinsBefore) << "banked once";
    EXPECT_EQ(store.SaveCount(), savesBefore + 1);
    EXPECT_TRUE(game.hud->EndPanel()->ActiveSelf());
}

TEST_F(ComposedRun, ZeroCoinRunLeavesTheStoreUntouched) {
    gm->StartRun();
    const int saves = store.SaveCount();  // room 1 was recorded as reached
    KillHero();
    EXPECT_EQ(gm->State(), GameState::GameOver);
    EXPECT_EQ(gm->RunCoins(), 0);
    EXPECT_EQ(store.SaveCount(), saves) << "no coins: no write and no save";
    EXPECT_FALSE(store.HasKey(MetaSave::CoinsKey));
}

TEST_F(ComposedRun, DeathDuringDraftEndsTheRunAndALaterCardOnlyAppliesItself) {
    gm->StartRun();
    ASSERT_TRUE(ClearRoom());
    ASSERT_EQ(gm->State(), GameState::Draft);
    const int room = game.roomManager->CurrentRoom();
    KillHero();  // spit still in flight can do this
    EXPECT_EQ(gm->State(), GameState::GameOver);
    EXPECT_TRUE(game.draft->Object().ActiveInHierarchy());
    PickFirstCard();
    EXPECT_EQ(gm->State(), GameState::GameOver) << "OnDraftChosen does nothing outside Draft";
    EXPECT_EQ(game.roomManager->CurrentRoom(), room) << "no next room starts";
}

TEST_F(ComposedRun, PlayAgainAfterALossStartsCleanInRoomOne) {
    gm->StartRun();
    host.RunSeconds(2.0f);
    ASSERT_FALSE(EnemyBase::All.empty());
    game.hero->Object().SetPosition({3, 2, 0});
    KillHero();
    gm->StartRun();
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_EQ(gm->RunCoins(), 0);
    EXPECT_EQ(gm->RoomsCleared(), 0);
    EXPECT_EQ(game.roomManager->CurrentRoom(), 1);
    EXPECT_EQ(game.hero->Object().Position(), (Vec3{0, -1.5f, 0}));
    EXPECT_FLOAT_EQ(Health().currentHp, Health().maxHp);
    host.Step();
    EXPECT_TRUE(EnemyBase::All.empty()) << "the old wave's enemies are gone";
}

// The petals keep turning over a dead hero (and a burn may still finish an
// enemy): a kill after the run has ended adds its coins to the run, and those
// coins are banked and on the end panel too, never shown on the HUD alone.
TEST_F(ComposedRun, PetalKillAfterTheRunEndedIsBankedAndShownOnTheEndPanel) {
    gm->StartRun();
    game.hero->Stats()->orbitingPetals = 3;
    host.RunSeconds(1.0f);
    ASSERT_FALSE(EnemyBase::All.empty());
    KillHero();
    ASSERT_EQ(gm->State(), GameState::GameOver);
    const int bankedAtDeath = MetaSave::TotalCoins();
    const int coinsAtDeath = gm->RunCoins();
    // An enemy with one hit point left walks into the petals' ring.
    EnemyBase* e = EnemyBase::All.front().Get();
    ASSERT_NE(e, nullptr);
    e->currentHp = 0.5f;
    const Vec3 hero = game.hero->Object().Position();
    e->Object().SetPosition({hero.x + 1.15f, hero.y, 0.0f});
    const int value = e->coinValue;
    ASSERT_TRUE(host.RunUntil([&] { return gm->RunCoins() > coinsAtDeath; }, 240)) << "a petal finishes it";
    EXPECT_EQ(gm->RunCoins(), coinsAtDeath + value);
    EXPECT_EQ(MetaSave::TotalCoins(), bankedAtDeath + value) << "the late kill's coins are kept";
    EXPECT_EQ(store.GetInt(MetaSave::CoinsKey, 0), bankedAtDeath + value) << "and written to the store";
    const std::string shown = "Coins: " + std::to_string(gm->RunCoins());
    EXPECT_EQ(game.hud->CoinsText()->text, shown);
    EXPECT_NE(game.hud->EndStats()->text.find("Coins earned: " + std::to_string(gm->RunCoins())), std::string::npos)
        << game.hud->EndStats()->text;
    EXPECT_NE(game.hud->EndStats()->text.find("Lifetime coins: " + std::to_string(bankedAtDeath + value)),
              std::string::npos);

    // The next run starts from nothing and banks only its own coins.
    gm->StartRun();
    EXPECT_EQ(gm->RunCoins(), 0);
    KillHero();
    EXPECT_EQ(MetaSave::TotalCoins(), bankedAtDeath + value);
}

TEST_F(ComposedRun, KillsDuringTheRunAreBankedOnceWhenItEnds) {
    gm->StartRun();
    host.RunSeconds(1.0f);
    ASSERT_FALSE(EnemyBase::All.empty());
    EnemyBase* e = EnemyBase::All.front().Get();
    ASSERT_NE(e, nullptr);
    const int banked = MetaSave::TotalCoins();
    gm->OnEnemyKilled(*e);  // in Playing: counted, not yet banked
    EXPECT_EQ(MetaSave::TotalCoins(), banked);
    const int runCoins = gm->RunCoins();
    KillHero();
    EXPECT_EQ(MetaSave::TotalCoins(), banked + runCoins);
}

TEST_F(ComposedRun, BackToMenuResetsRoomsAndShowsTheTitle) {
    gm->StartRun();
    host.RunSeconds(2.0f);
    KillHero();
    gm->BackToMenu();
    EXPECT_EQ(gm->State(), GameState::Menu);
    EXPECT_EQ(game.roomManager->CurrentRoom(), 0);
    EXPECT_FALSE(game.hud->EndPanel()->ActiveSelf());
    EXPECT_TRUE(game.hero->Object().ActiveSelf()) << "the hero stays behind the title screen";
    host.Step();
    EXPECT_TRUE(EnemyBase::All.empty());
}
