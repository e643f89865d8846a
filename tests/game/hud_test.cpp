// The in-run overlay: its widgets, the health figure, the room label with the
// boss marker, the coin counter, the boss bar that follows the registry, and
// the end panel with its two buttons pressed through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "Scripts/WeedChaser.h"
#include "support/RefusingStore.h"
#include "support/ScreenScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using SF = SpriteFactory;
// Backing colour of both the health panel and the boss bar. The expected sprites are requested
// from the factory with the same colour, size and corner arguments as the HUD's, so a change to
// any of these in the HUD has to be repeated here.
constexpr Rgba Dark{0.12f, 0.14f, 0.12f, 0.65f};

// Zero sizeDelta is part of the check: the widget then adds nothing to the box its anchors span,
// so the fractions alone fix its place at every screen size. A failed ASSERT in a helper leaves
// only the helper, and the calling test runs on.
void ExpectAnchors(const SceneObject& obj, Vec2 min, Vec2 max) {
    const Widget* w = obj.GetBehaviour<Widget>();
    ASSERT_NE(w, nullptr) << obj.Name();
    EXPECT_EQ(w->anchorMin, min) << obj.Name();
    EXPECT_EQ(w->anchorMax, max) << obj.Name();
    EXPECT_EQ(w->sizeDelta, (Vec2{0.0f, 0.0f})) << obj.Name();
}

// Compares the sprite pointer itself, so it passes only if the factory hands back an equal pointer
// for equal arguments. hitTarget is checked too because it decides whether a decoration blocks
// presses meant for what lies beneath.
void ExpectImage(const SceneObject& obj, const SpritePtr& sprite, ImageType type, bool hitTarget) {
    const Image* image = obj.GetBehaviour<Image>();
    ASSERT_NE(image, nullptr) << obj.Name();
    EXPECT_EQ(image->sprite, sprite) << obj.Name();
    EXPECT_EQ(image->type, type) << obj.Name();
    EXPECT_EQ(image->hitTarget, hitTarget) << obj.Name();
}

// Labels must never be hit targets, or they would take the presses meant for the button or panel
// behind them. On a null label only this helper returns, so a caller that goes on to use the
// pointer needs its own ASSERT.
void ExpectLabel(const Text* t, const std::string& text, int size, Rgba color, TextAnchor anchor) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Object().Name(), "Text");
    EXPECT_EQ(t->text, text);
    EXPECT_EQ(t->fontSize, size) << text;
    EXPECT_EQ(t->color, color) << text;
    EXPECT_EQ(t->alignment, anchor) << text;
    EXPECT_FALSE(t->hitTarget) << text;
}

// Precondition: the object's first child exists and carries a Text. Neither is checked here, so
// call it only on objects already known to be buttons.
std::string ButtonLabel(const SceneObject& obj) { return obj.Children()[0]->GetBehaviour<Text>()->text; }

class HudTest : public ::testing::Test {
protected:
    // No frame has run when a test body begins: the widgets are built, but the HUD's start step
    // waits for the first s.host.Step(). Tests add a hero or game manager before that step so the
    // HUD finds them in the scene.
    void SetUp() override { hud = s.AddScreen<HUD>("HUD"); }

    PlayerController* AddHero() { return s.scene.CreateObject("Player")->AddBehaviour<PlayerController>(); }
    // Sets only the maximum, before the boss's start step. Tests write currentHp after a step,
    // once the boss is registered, so that the start step cannot replace their figure.
    KingMushroom* AddBoss(float maxHp) {
        auto* boss = s.scene.CreateObject("KingMushroom")->AddBehaviour<KingMushroom>();
        boss->maxHp = maxHp;
        return boss;
    }

    ScreenScene s;
    HUD* hud = nullptr;
};

}  // namespace

// Runs no frame, so it sees the overlay exactly as built. Each child is compared by address with
// its accessor, which keeps the accessors and the tree pointing at the same widgets; a new or
// reordered child shifts the indexes used below.
TEST_F(HudTest, BuildsTheOverlayInItsOrderWithTheEndPanelLastAndHidden) {
    SceneObject& root = hud->Object();
    ExpectAnchors(root, {0, 0}, {1, 1});
    const auto& kids = root.Children();
    // An ASSERT rather than an EXPECT, because the indexes 0 to 4 below would read past the end of
    // a shorter list.
    ASSERT_EQ(kids.size(), 5u) << "health panel, room, boss bar, coins, end panel";

    SceneObject* health = kids[0];
    EXPECT_EQ(health->Name(), "Panel");
    ExpectAnchors(*health, {0.02f, 0.90f}, {0.34f, 0.965f});
    ExpectImage(*health, SF::RoundedRect(Dark, 128, 48, 0.35f), ImageType::Sliced, false);
    ASSERT_EQ(health->Children().size(), 2u);
    EXPECT_EQ(health->Children()[0], &hud->HpFill()->Object());
    EXPECT_EQ(hud->HpFill()->Object().Name(), "Fill");
    ExpectAnchors(hud->HpFill()->Object(), {0.03f, 0.18f}, {0.97f, 0.82f});
    ExpectImage(hud->HpFill()->Object(), SF::RoundedRect(SF::GrassGreen, 96, 32, 0.4f), ImageType::Filled, false);
    EXPECT_FLOAT_EQ(hud->HpFill()->fillAmount, 1.0f);
    EXPECT_EQ(health->Children()[1], &hud->HpText()->Object());
    ExpectLabel(hud->HpText(), "100 / 100", 24, {1, 1, 1, 1}, TextAnchor::MiddleCenter);
    ExpectAnchors(hud->HpText()->Object(), {0, 0}, {1, 1});

    EXPECT_EQ(kids[1], &hud->RoomText()->Object());
    ExpectLabel(hud->RoomText(), "Room 1", 34, SF::InkDark, TextAnchor::MiddleCenter);
    ExpectAnchors(*kids[1], {0.36f, 0.90f}, {0.64f, 0.97f});

    SceneObject* boss = hud->BossBarRoot();
    EXPECT_EQ(kids[2], boss);
    EXPECT_EQ(boss->Name(), "Panel");
    // The bar starts hidden but its fill already exists, so BossFill() can be used before any boss
    // appears.
    EXPECT_FALSE(boss->ActiveSelf());
    ExpectAnchors(*boss, {0.30f, 0.845f}, {0.70f, 0.885f});
    ExpectImage(*boss, SF::RoundedRect(Dark, 128, 32, 0.4f), ImageType::Sliced, false);
    ASSERT_EQ(boss->Children().size(), 1u);
    EXPECT_EQ(boss->Children()[0], &hud->BossFill()->Object());
    ExpectAnchors(hud->BossFill()->Object(), {0.03f, 0.18f}, {0.97f, 0.82f});
    ExpectImage(hud->BossFill()->Object(), SF::RoundedRect(SF::ShroomRed, 96, 32, 0.4f), ImageType::Filled, false);

    EXPECT_EQ(kids[3], &hud->CoinsText()->Object());
    ExpectLabel(hud->CoinsText(), "Coins: 0", 30, SF::InkDark, TextAnchor::MiddleRight);
    ExpectAnchors(*kids[3], {0.66f, 0.90f}, {0.98f, 0.97f});

    SceneObject* end = hud->EndPanel();
    EXPECT_EQ(kids[4], end) << "last child, drawn over the rest";
    EXPECT_FALSE(end->ActiveSelf());
    ExpectAnchors(*end, {0.16f, 0.18f}, {0.84f, 0.82f});
    // Unlike the two strips above, this panel is a hit target: it has to stop presses that land
    // between its buttons.
    ExpectImage(*end, SF::RoundedRect(SF::Cream, 128, 128, 0.08f), ImageType::Sliced, true);
    const auto& endKids = end->Children();
    // The designed four, then the hidden "New best!" ribbon.
    ASSERT_EQ(endKids.size(), 5u);
    EXPECT_EQ(endKids[4], hud->NewBestRibbon());
    EXPECT_FALSE(endKids[4]->ActiveSelf());
    EXPECT_EQ(endKids[0], &hud->EndTitle()->Object());
    // Title and figures stay empty until ShowEndPanel writes them; only the button captions are
    // fixed when the panel is built.
    ExpectLabel(hud->EndTitle(), "", 52, SF::InkDark, TextAnchor::MiddleCenter);
    ExpectAnchors(*endKids[0], {0.05f, 0.72f}, {0.95f, 0.92f});
    EXPECT_EQ(endKids[1], &hud->EndStats()->Object());
    ExpectLabel(hud->EndStats(), "", 30, SF::InkDark, TextAnchor::MiddleCenter);
    ExpectAnchors(*endKids[1], {0.05f, 0.42f}, {0.95f, 0.70f});
    EXPECT_EQ(endKids[2]->Name(), "Button");
    EXPECT_EQ(ButtonLabel(*endKids[2]), "Play Again");
    EXPECT_EQ(endKids[2]->Children()[0]->GetBehaviour<Text>()->fontSize, 32);
    ExpectImage(*endKids[2], SF::RoundedRect(SF::SunYellow, 128, 64, 0.22f), ImageType::Sliced, true);
    ExpectAnchors(*endKids[2], {0.10f, 0.08f}, {0.48f, 0.30f});
    EXPECT_EQ(endKids[3]->Name(), "Button");
    EXPECT_EQ(ButtonLabel(*endKids[3]), "Main Menu");
    EXPECT_EQ(endKids[3]->Children()[0]->GetBehaviour<Text>()->fontSize, 32);
    ExpectImage(*endKids[3], SF::RoundedRect(SF::PetalPink, 128, 64, 0.22f), ImageType::Sliced, true);
    ExpectAnchors(*endKids[3], {0.52f, 0.08f}, {0.90f, 0.30f});
}

// Every refresh has to cope with an absent collaborator and leave the built text alone. It is
// tried twice, through the start step and by a direct call.
TEST_F(HudTest, RefreshesWithNoHeroRoomManagerOrGameManagerKeepTheDefaults) {
    s.host.Step();  // the start step refreshes everything
    hud->RefreshAll();
    EXPECT_EQ(hud->HpText()->text, "100 / 100");
    EXPECT_EQ(hud->RoomText()->text, "Room 1");
    EXPECT_EQ(hud->CoinsText()->text, "Coins: 0");
    EXPECT_FLOAT_EQ(hud->HpFill()->fillAmount, 1.0f);
}

// Calls RefreshHealth directly without a frame, so this covers the formatting alone; the event
// wiring has its own test below.
TEST_F(HudTest, HealthFigureRoundsUpAndTheBarFollowsTheFraction) {
    PlayerController* hero = AddHero();
    PlayerHealth& h = *hero->Health();
    struct Case {
        float current, max;
        const char* text;
        float fill;
    };
    // Both numbers are rounded up, so a living hero never reads 0: 0.1 shows as 1, and 12.5 of
    // 114.5 as "13 / 115". The fill uses the unrounded values, 12.5 / 114.5, or about 0.109. The 0
    // / 0 case must give an empty bar, since dividing would yield a not-a-number value that
    // EXPECT_NEAR rejects.
    const Case cases[] = {
        {37.2f, 100.0f, "38 / 100", 0.372f}, {0.0f, 100.0f, "0 / 100", 0.0f},   {0.1f, 100.0f, "1 / 100", 0.001f},
        {99.01f, 100.0f, "100 / 100", 0.9901f}, {70.0f, 115.0f, "70 / 115", 70.0f / 115.0f},
        {12.5f, 114.5f, "13 / 115", 12.5f / 114.5f}, {0.0f, 0.0f, "0 / 0", 0.0f},
    };
    for (const Case& c : cases) {
        h.maxHp = c.max;
        h.currentHp = c.current;
        hud->RefreshHealth();
        EXPECT_EQ(hud->HpText()->text, c.text);
        EXPECT_NEAR(hud->HpFill()->fillAmount, c.fill, 1e-6f) << c.text;
    }
}

// No frame runs between a health change and its check, so the text must be updated inside the
// call. Worked through: 100 - 12.4 = 87.6 shows 88, + 6 = 93.6 shows 94, and the hit of 500 stops
// at 0 instead of going negative.
TEST_F(HudTest, TheFigureFollowsTheHerosHealthEventsAfterTheStartStep) {
    PlayerController* hero = AddHero();
    s.host.Step();
    hero->Health()->TakeDamage(12.4f);
    EXPECT_EQ(hud->HpText()->text, "88 / 100");
    hero->Health()->Heal(6.0f);
    EXPECT_EQ(hud->HpText()->text, "94 / 100");
    hero->Health()->TakeDamage(500.0f);
    EXPECT_EQ(hud->HpText()->text, "0 / 100");
    EXPECT_FLOAT_EQ(hud->HpFill()->fillAmount, 0.0f);
    // A reset has to reach the HUD by itself as well, or a new run would open with the dead hero's
    // figure.
    hero->ResetForRun({0, -1.5f, 0});
    EXPECT_EQ(hud->HpText()->text, "100 / 100");
}

TEST_F(HudTest, RoomLabelCarriesTheBossMarkerInRoomsFiveAndTen) {
    RoomManager* rooms = s.scene.CreateObject("RoomManager")->AddBehaviour<RoomManager>();
    hud->RefreshRoom();
    EXPECT_EQ(hud->RoomText()->text, "Room 1") << "room 0 before a run reads as room 1, without the marker";
    for (int room = 1; room <= 10; ++room) {
        rooms->StartRoom(room);
        hud->RefreshRoom();
        // The escaped bytes are the UTF-8 form of an em dash. The space after them also ends the
        // last hex escape; without it the B of BOSS would be read as another hex digit.
        const std::string want =
            "Room " + std::to_string(room) + (room == 5 || room == 10 ? " \xE2\x80\x94 BOSS!" : "");
        EXPECT_EQ(hud->RoomText()->text, want);
    }
    // Going from room 10 back to room 0 must drop the marker as well as the number.
    rooms->ResetRooms();
    hud->RefreshRoom();
    EXPECT_EQ(hud->RoomText()->text, "Room 1");
}

TEST_F(HudTest, CoinCounterReadsTheRunsCoins) {
    hud->RefreshCoins();
    EXPECT_EQ(hud->CoinsText()->text, "Coins: 0");
    GameManager* gm = s.scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    // This link lets a kill reach the counter: RefreshCoins is not called by hand again after this
    // point.
    gm->hud = hud;
    s.host.Step();
    gm->StartRun();
    // The weed is only a carrier for coinValue and is reported twice without being hurt. The run
    // total adds up, 7 + 1200 = 1207, and is printed without a thousands separator.
    auto* weed = s.scene.CreateObject("Weed")->AddBehaviour<WeedChaser>();
    weed->coinValue = 7;
    gm->OnEnemyKilled(*weed);
    EXPECT_EQ(hud->CoinsText()->text, "Coins: 7") << "the game manager refreshes the counter on every kill";
    weed->coinValue = 1200;
    gm->OnEnemyKilled(*weed);
    EXPECT_EQ(hud->CoinsText()->text, "Coins: 1207");
}

TEST_F(HudTest, BossBarShowsWhileTheFirstRegisteredBossLives) {
    s.host.Run(2);
    EXPECT_FALSE(hud->BossBarRoot()->ActiveSelf()) << "no boss registered";

    // A weed ahead of the bosses in the registry is passed over.
    s.scene.CreateObject("Weed")->AddBehaviour<WeedChaser>();
    KingMushroom* first = AddBoss(320.0f);
    KingMushroom* second = AddBoss(500.0f);
    s.host.Step();  // start steps register them; the bar may catch up next frame
    ASSERT_EQ(EnemyBase::All.size(), 3u);
    // The two bosses get different fractions so the bar shows whom it follows: 160 / 320 is 0.5
    // for the first, 50 / 500 is 0.1 for the second.
    first->currentHp = 160.0f;
    second->currentHp = 50.0f;
    s.host.Step();
    EXPECT_TRUE(hud->BossBarRoot()->ActiveSelf());
    EXPECT_FLOAT_EQ(hud->BossFill()->fillAmount, 0.5f) << "follows the first boss in the registry";

    // 400 / 320 would be 1.25, so the fill has to be clamped.
    first->currentHp = 400.0f;  // held within 0..1
    s.host.Step();
    EXPECT_FLOAT_EQ(hud->BossFill()->fillAmount, 1.0f);

    // The second boss still has 50 hit points here, yet the bar hides: a dead first boss is not
    // skipped while he remains in the registry.
    first->currentHp = 0.0f;
    s.host.Step();
    EXPECT_FALSE(hud->BossBarRoot()->ActiveSelf()) << "hidden at the first frame that finds the first boss at 0";

    // Two steps are needed. The first removes the boss only at its end, after the HUD may already
    // have looked; the second lets the HUD find the next one.
    first->Object().Destroy();
    s.host.Step();  // gone from the registry at the end of this frame
    s.host.Step();
    EXPECT_TRUE(hud->BossBarRoot()->ActiveSelf()) << "the next boss in the registry is followed";
    EXPECT_FLOAT_EQ(hud->BossFill()->fillAmount, 0.1f);

    second->Object().Destroy();
    s.host.Run(2);
    EXPECT_FALSE(hud->BossBarRoot()->ActiveSelf());
}

TEST_F(HudTest, ALivingBossWithABrokenMaximumFillsTheBarWithinItsBounds) {
    // A boss the spawner gave no maximum still lives while his hit points last:
    // his share of "nothing" is held at a full bar, a negative maximum at an
    // empty one, and a not-a-number maximum never reaches the fill.
    KingMushroom* boss = AddBoss(320.0f);
    s.host.Step();
    struct Case {
        float maxHp, currentHp, fill;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Visibility depends on currentHp alone, so the bar shows in all four cases. 40 / 0 goes to
    // infinity and is held at 1, 40 / -10 = -4 is held at 0, and the not-a-number maximum gives 0.
    // The ordinary 80 / 320 = 0.25 comes last to show that no bad value sticks.
    for (const Case& c : {Case{0.0f, 40.0f, 1.0f}, Case{-10.0f, 40.0f, 0.0f}, Case{nan, 40.0f, 0.0f},
                          Case{320.0f, 80.0f, 0.25f}}) {
        boss->maxHp = c.maxHp;
        boss->currentHp = c.currentHp;
        s.host.Step();
        EXPECT_TRUE(hud->BossBarRoot()->ActiveSelf()) << c.maxHp;
        EXPECT_FLOAT_EQ(hud->BossFill()->fillAmount, c.fill) << c.maxHp;
    }
}

TEST_F(HudTest, EndPanelAnnouncesTheOutcomeWithFourLinesOfFigures) {
    s.store.SetInt(MetaSave::BestRoomKey, 6);
    s.store.SetInt(MetaSave::CoinsKey, 250);
    // Rooms and run coins come from the arguments, best room and lifetime coins from the store.
    // The panel only reports: 17 is not added to 250, as banking is done elsewhere.
    hud->ShowEndPanel(false, 3, 17);
    EXPECT_TRUE(hud->EndPanel()->ActiveSelf());
    EXPECT_EQ(hud->EndTitle()->text, "Tobble got mulched...");
    EXPECT_EQ(hud->EndStats()->text,
              "Rooms cleared: 3\nCoins earned: 17\nBest room ever: 6\nLifetime coins: 250");

    hud->HideEndPanel();
    EXPECT_FALSE(hud->EndPanel()->ActiveSelf());

    s.store.SetInt(MetaSave::CoinsKey, 1000000);
    // Ten rooms cleared still reads "Best room ever: 6", because opening the panel does not record
    // a new best.
    hud->ShowEndPanel(true, 10, 95);
    EXPECT_EQ(hud->EndTitle()->text, "The garden is safe!");
    EXPECT_EQ(hud->EndStats()->text,
              "Rooms cleared: 10\nCoins earned: 95\nBest room ever: 6\nLifetime coins: 1000000")
        << "the lifetime figures are read when the panel opens";
    EXPECT_EQ(hud->EndTitle()->color, SF::InkDark) << "both outcomes look alike";
    EXPECT_EQ(hud->EndPanel()->GetBehaviour<Image>()->sprite, SF::RoundedRect(SF::Cream, 128, 128, 0.08f));
}

TEST_F(HudTest, EndPanelButtonsRunTheGameAndThePanelSwallowsOtherPresses) {
    // A button beneath the HUD over the whole screen shows where presses leak.
    int leaked = 0;
    SceneObject* under = s.scene.CreateObject("Under", s.uiObject);
    Button* beneath = UIHelper::MakeButton(*under, "Beneath", 20, SF::Cream, [&] { ++leaked; });
    // Both the holder and the button are stretched, so the button covers every point of the screen
    // and any press that gets past the HUD is counted.
    Widget::Of(*under).Stretch();
    Widget::Of(beneath->Object()).Stretch();
    // The HUD moves into a later sibling, so it is drawn over that button.
    SceneObject* front = s.scene.CreateObject("Front", s.uiObject);
    Widget::Of(*front).Stretch();
    hud->Object().SetParent(front);

    PlayerController* hero = AddHero();
    GameManager* gm = s.scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    // Both links are set before the first frame, so the game manager's start step already finds
    // the hero and the HUD.
    gm->hud = hud;
    gm->player = hero;
    s.host.Step();
    gm->StartRun();
    hero->Health()->TakeDamage(1000.0f);
    ASSERT_EQ(gm->State(), GameState::GameOver);
    ASSERT_TRUE(hud->EndPanel()->ActiveSelf()) << "the game manager opens the end panel on the hero's death";
    EXPECT_EQ(hud->EndTitle()->text, "Tobble got mulched...");

    const ScreenRect panel = s.RectOf(*hud->EndPanel());
    // The panel's centre lies in the figures label, which spans 0.42 to 0.70 of its height. Labels
    // take no presses, so it is the panel's own image that must stop this one.
    s.Click(panel.Center());
    s.Click({panel.x0 + 5.0f, panel.y0 + 5.0f});
    s.Click({panel.x1 - 5.0f, panel.y1 - 5.0f});
    EXPECT_EQ(leaked, 0) << "the end panel takes every press inside it";
    s.Click({panel.x0 - 5.0f, panel.y0 - 5.0f});
    EXPECT_EQ(leaked, 1) << "outside the panel the press goes through";

    // The top strip takes no presses of its own.
    EXPECT_EQ(s.root->ButtonAt(s.RectOf(hud->RoomText()->Object()).Center()), beneath);

    std::optional<Vec2> again = screens::FindButtonCenter(s.scene, "Play Again");
    ASSERT_TRUE(again.has_value());
    // Pressed, then dragged off before letting go: nothing happens.
    s.Drag(*again, panel.Center());
    // A click counts only when press and release land on the same button; here the release fell on
    // the panel.
    EXPECT_EQ(gm->State(), GameState::GameOver);
    s.Click(*again);
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_FALSE(hud->EndPanel()->ActiveSelf());
    EXPECT_EQ(hud->HpText()->text, "100 / 100");
    EXPECT_FALSE(screens::FindButtonCenter(s.scene, "Main Menu").has_value()) << "hidden with the panel";

    // The first loss was cleared by Play Again, so a second death is needed to reopen the panel
    // for the other button.
    hero->Health()->TakeDamage(1000.0f);
    std::optional<Vec2> menu = screens::FindButtonCenter(s.scene, "Main Menu");
    ASSERT_TRUE(menu.has_value());
    s.Click(*menu);
    EXPECT_EQ(gm->State(), GameState::Menu);
    EXPECT_FALSE(hud->EndPanel()->ActiveSelf());
    // Still 1 from the press outside the panel: neither button press also went through to the
    // button beneath.
    EXPECT_EQ(leaked, 1);
}

// The scene holds no game manager, so the handlers have nothing to call. The panel must stay open
// after the first press, or the second label could not be found.
TEST_F(HudTest, EndPanelButtonsWithoutAGameManagerDoNothing) {
    hud->ShowEndPanel(true, 10, 5);
    for (const char* label : {"Play Again", "Main Menu"}) {
        std::optional<Vec2> at = screens::FindButtonCenter(s.scene, label);
        ASSERT_TRUE(at.has_value()) << label;
        s.Click(*at);
        EXPECT_TRUE(hud->EndPanel()->ActiveSelf()) << label;
    }
}

// A failed save puts one line on the end panel, between the figures and the
// buttons, until a save succeeds; while progress is kept the panel is as built.
TEST_F(HudTest, AFailedSaveShowsOneLineOnTheEndPanelUntilASaveSucceeds) {
    MetaSave::AddCoins(5);
    hud->ShowEndPanel(false, 2, 5);
    // The notice is created only on the first failure, so a player whose saves work keeps the
    // panel's original child list.
    EXPECT_EQ(hud->SaveNotice(), nullptr);
    EXPECT_EQ(hud->EndPanel()->Children().size(), 5u) << "nothing failed: the panel as designed (and its ribbon)";

    // This store starts empty and replaces the fixture's as the current one, so the 5 coins banked
    // above do not carry over.
    RefusingStore store;
    Preferences::SetCurrent(&store);
    MetaSave::AddCoins(5);
    hud->ShowEndPanel(false, 2, 5);
    Text* notice = hud->SaveNotice();
    ExpectLabel(notice, "Progress not saved: disk full", 24, SF::BeetleRed, TextAnchor::MiddleCenter);
    // Needed although ExpectLabel has checked for null: its ASSERT ends only the helper, and the
    // lines below dereference the pointer.
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Object().Parent(), hud->EndPanel());
    EXPECT_TRUE(notice->Object().ActiveInHierarchy());
    const ScreenRect line = s.RectOf(notice->Object());
    const ScreenRect stats = s.RectOf(hud->EndStats()->Object());
    const ScreenRect again = s.RectOf(*hud->EndPanel()->Children()[2]);
    // Screen y grows upwards, so "below" means the line's top edge is no higher than the figures'
    // bottom edge.
    EXPECT_LE(line.y1, stats.y0) << "below the figures";
    EXPECT_GE(line.y0, again.y1) << "above the buttons";
    // Reads 5 and not 10: the total is counted in the refusing store alone, and it shows even
    // though saving failed.
    EXPECT_NE(hud->EndStats()->text.find("Lifetime coins: 5"), std::string::npos) << "the figures still show";

    // The same widget is reused, and cleared once a save succeeds.
    store.refuse = false;
    // A successful save is what clears the failure; the panel picks that up the next time it
    // opens. The emptied widget stays as the sixth child.
    MetaSave::AddCoins(1);
    hud->ShowEndPanel(true, 10, 1);
    EXPECT_EQ(hud->SaveNotice(), notice);
    EXPECT_EQ(notice->text, "");
    EXPECT_EQ(hud->EndPanel()->Children().size(), 6u);
    // The local store is destroyed at the end of this test, before the fixture, so the current
    // store must not be left pointing at it.
    Preferences::SetCurrent(&s.store);
}

// Low health shows: below 30 % of the maximum the health bar's fill dims and
// brightens back twice a second; at 30 % or above, or once the hero is down,
// it is plain.
TEST_F(HudTest, TheHealthBarPulsesBelowThirtyPercentAndStopsWhenHealed) {
    PlayerController* hero = AddHero();
    s.host.Step();
    PlayerHealth& health = *hero->Health();
    Image& fill = *hud->HpFill();
    // Samples 60 frames, one second of play. Equal red, green and blue mean the tint darkens the
    // bar without shifting its hue.
    const auto brightnessOverOneSecond = [&] {
        std::vector<float> b;
        for (int i = 0; i < 60; ++i) {
            s.host.Step();
            b.push_back(fill.color.r);
            EXPECT_EQ(fill.color.r, fill.color.g);
            EXPECT_EQ(fill.color.r, fill.color.b);
            EXPECT_EQ(fill.color.a, 1.0f) << "it dims, it never fades";
        }
        return b;
    };

    struct Case {
        float maxHp, currentHp;
        bool pulses;
    };
    // The limit is a strict comparison on the fraction, not on hit points: exactly 30 of 100 is
    // plain, while 34 of 115 (0.296) pulses and 35 of 115 (0.304) does not.
    const Case cases[] = {
        {100, 100, false}, {100, 30, false}, {100, 29.9f, true}, {100, 5, true},
        {115, 34, true} /* 29.6 % after Hearty Roots */, {115, 35, false}, {100, 0, false} /* down: no pulse */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.currentHp) + " of " + std::to_string(c.maxHp));
        health.maxHp = c.maxHp;
        health.currentHp = c.currentHp;
        // Writing the fields directly bypasses TakeDamage and Heal, so the event has to be raised
        // by hand for the HUD to see the new figures.
        health.OnHealthChanged.Invoke();
        const std::vector<float> b = brightnessOverOneSecond();
        const float lo = *std::min_element(b.begin(), b.end());
        const float hi = *std::max_element(b.begin(), b.end());
        if (!c.pulses) {
            EXPECT_EQ(lo, 1.0f);
            EXPECT_EQ(hi, 1.0f);
            continue;
        }
        // The tolerance is there because whole frames may fall just beside the exact dimmest or
        // brightest moment.
        EXPECT_NEAR(lo, HUD::LowHealthDimmest, 0.01f);
        EXPECT_NEAR(hi, 1.0f, 0.01f);
        // Twice a second: two dimmest moments in one second, half a second apart.
        std::vector<int> troughs;
        // Strictly lower than the frame before but only no higher than the one after, so a bottom
        // held for two frames counts once: in 0.6, 0.5, 0.5, 0.6 only the first 0.5 qualifies. The
        // end samples are left out because they lack a neighbour.
        for (std::size_t i = 1; i + 1 < b.size(); ++i)
            if (b[i] < b[i - 1] && b[i] <= b[i + 1]) troughs.push_back(static_cast<int>(i));
        ASSERT_EQ(troughs.size(), 2u);
        EXPECT_NEAR(troughs[1] - troughs[0], 30, 1);
        // The pulse may touch only the colour; the length of the bar must keep telling the truth.
        EXPECT_NEAR(fill.fillAmount, health.Fraction(), 1e-6f) << "the fill still shows the health";
    }

    // Healed from the pulse: plain again in the next frame, and it stays so.
    health.maxHp = 100.0f;
    health.currentHp = 10.0f;
    health.OnHealthChanged.Invoke();
    s.host.Run(10);
    // Proves the bar is dimmed at this moment; otherwise the check for white after healing could
    // pass without a pulse to stop.
    ASSERT_LT(fill.color.r, 1.0f) << "mid-pulse";
    // 10 + 30 = 40 of 100, clear of the limit. The colour must snap to exact white within one
    // frame, not finish its current dip.
    health.Heal(30.0f);
    s.host.Step();
    EXPECT_EQ(fill.color, Rgba::White());
    s.host.Run(30);
    EXPECT_EQ(fill.color, Rgba::White());
}
