// A whole session played through the real screens of the composed game, every
// step a press at a widget's laid-out position: "PLAY" on the title screen, a
// card on every draft, the won run's end panel and "Main Menu", a second run
// on a landscape phone that is lost, and "Play Again". Enemies are struck down
// by hand as soon as they arrive, so the session is about the screens, not
// about aiming.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>
#include <optional>
#include <string>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/FirstRunHint.h"
#include "Scripts/GameSettings.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Vibration.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "support/TestGame.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "tools/sim/ScreenPoints.h"
#include "support/RefusingStore.h"

namespace {

class ScreensSession : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetScript([this](std::uint64_t, InputSnapshot& in) { tap.Fill(in); });
        host.Step();
    }

    GameManager& Gm() { return *game.gameManager; }
    HUD& Hud() { return *game.hud; }
    int Room() { return game.roomManager->CurrentRoom(); }

    // Presses the point over two frames, as a finger-length click.
    void PressAt(Vec2 p) {
        tap.Queue(p);
        host.Step();
        host.Step();
    }
    void PressButton(const std::string& label) {
        // A screen that has just come up takes no press: wait for it, as a player does.
        std::optional<Vec2> at = screens::FindButtonCenter(scene, label);
        for (int i = 0; i < 30 && !at; ++i) {
            host.Step();
            at = screens::FindButtonCenter(scene, label);
        }
        ASSERT_TRUE(at.has_value()) << "\"" << label << "\" cannot be pressed now";
        PressAt(*at);
    }
    void StrikeDownEnemies() {
        for (const Ref<EnemyBase>& entry : EnemyBase::All) {
            EnemyBase* e = entry.Get();
            if (e && e->IsAlive()) e->TakeDamage(e->currentHp + 1.0f, false, false, {});
        }
    }
    // Steps until `done`, striking down every enemy that is in the arena.
    bool PlayUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            StrikeDownEnemies();
            host.Step();
        }
        return done();
    }

    MemoryPreferences store;
    TestGame t{&store, [] { FontLibrary::SetDefault(FontLibrary::BuiltIn()); }, 77};
    HeadlessHost& host = t.host;
    Scene& scene = t.scene;
    const ComposedGame& game = t.game;
    screens::Tapper tap;
};

}  // namespace

TEST_F(ScreensSession, AWonRunAndALostRunThroughTheScreens) {
    ASSERT_TRUE(game.hud && game.mainMenu && game.draft && game.uiRoot);

    // The title screen, as at first launch.
    EXPECT_EQ(Gm().State(), GameState::Menu);
    EXPECT_TRUE(game.mainMenu->Panel()->ActiveInHierarchy());
    EXPECT_EQ(game.mainMenu->MetaText()->text, "Best room: 0    Lifetime coins: 0");
    EXPECT_EQ(Hud().HpText()->text, "100 / 100");
    EXPECT_EQ(Hud().RoomText()->text, "Room 1");
    EXPECT_EQ(Hud().CoinsText()->text, "Coins: 0");
    EXPECT_FALSE(screens::FindButtonCenter(scene, "Play Again").has_value());

    PressButton("PLAY");
    ASSERT_EQ(Gm().State(), GameState::Playing);
    EXPECT_FALSE(game.mainMenu->Panel()->ActiveSelf());
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Hud().RoomText()->text, "Room 1");

    bool sawBossBar = false;
    for (int room = 1; room <= 9; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        ASSERT_EQ(Room(), room);
        if (room == 5) {
            EXPECT_EQ(Hud().RoomText()->text, "Room 5 \xE2\x80\x94 BOSS!");
            // Let the boss arrive and be seen on the bar before he falls.
            ASSERT_TRUE(host.RunUntil([] {
                for (const Ref<EnemyBase>& e : EnemyBase::All)
                    if (dynamic_cast<KingMushroom*>(e.Get())) return true;
                return false;
            }, 600));
            host.Step();
            sawBossBar = Hud().BossBarRoot()->ActiveSelf();
        } else {
            EXPECT_EQ(Hud().RoomText()->text, "Room " + std::to_string(room));
        }
        ASSERT_TRUE(PlayUntil([&] { return Gm().State() == GameState::Draft; }));
        ASSERT_TRUE(game.draft->IsShown());
        EXPECT_EQ(Gm().RoomsCleared(), room);
        EXPECT_EQ(Hud().CoinsText()->text, "Coins: " + std::to_string(Gm().RunCoins()));

        // A press beside the cards is taken by the draft and picks nothing.
        PressAt({3.0f, 3.0f});
        ASSERT_EQ(Gm().State(), GameState::Draft);

        // The cards take no press until they have risen into place.
        const std::string card = "DraftCard" + std::to_string(room % 3);
        EXPECT_FALSE(screens::FindNamedButtonCenter(scene, card).has_value()) << "pressable as the draft opens";
        std::optional<Vec2> at;
        ASSERT_TRUE(host.RunUntil([&] { return (at = screens::FindNamedButtonCenter(scene, card)).has_value(); }, 60));
        ASSERT_TRUE(at.has_value()) << card;
        PressAt(*at);
        ASSERT_EQ(Gm().State(), GameState::Playing);
        EXPECT_FALSE(game.draft->IsShown());
        EXPECT_EQ(Room(), room + 1);
    }
    EXPECT_TRUE(sawBossBar) << "the boss bar showed while the king lived";
    EXPECT_EQ(Hud().RoomText()->text, "Room 10 \xE2\x80\x94 BOSS!");

    ASSERT_TRUE(PlayUntil([&] { return Gm().State() == GameState::Win; }));
    const int coins = Gm().RunCoins();
    EXPECT_GT(coins, 0);
    ASSERT_TRUE(Hud().EndPanel()->ActiveSelf());
    EXPECT_EQ(Hud().EndTitle()->text, "The garden is safe!");
    EXPECT_EQ(Hud().EndStats()->text, "Rooms cleared: 10\nCoins earned: " + std::to_string(coins) +
                                          "\nBest room ever: 10\nLifetime coins: " + std::to_string(coins));
    host.Run(3);
    EXPECT_FALSE(Hud().BossBarRoot()->ActiveSelf());

    PressButton("Main Menu");
    EXPECT_EQ(Gm().State(), GameState::Menu);
    EXPECT_FALSE(Hud().EndPanel()->ActiveSelf());
    EXPECT_EQ(game.mainMenu->MetaText()->text,
              "Best room: 10    Lifetime coins: " + std::to_string(coins));

    // The second run on a landscape phone: the same presses find the buttons.
    host.BaseInput().screenWidth = 2400;
    host.BaseInput().screenHeight = 1080;
    host.Step();
    PressButton("PLAY");
    ASSERT_EQ(Gm().State(), GameState::Playing);
    EXPECT_EQ(Hud().CoinsText()->text, "Coins: 0");
    EXPECT_EQ(Hud().HpText()->text, "100 / 100");
    EXPECT_EQ(Hud().RoomText()->text, "Room 1");

    ASSERT_TRUE(PlayUntil([&] { return Gm().State() == GameState::Draft; }));
    EXPECT_FALSE(screens::FindButtonCenter(scene, "PLAY").has_value()) << "the title screen is hidden";
    std::optional<Vec2> first;
    ASSERT_TRUE(host.RunUntil([&] { return (first = screens::FindNamedButtonCenter(scene, "DraftCard0")).has_value(); }, 60));
    PressAt(*first);
    ASSERT_EQ(Room(), 2);

    // Spit, a charge, a careless step: the hero falls in room 2.
    game.hero->Health()->TakeDamage(37.2f);
    EXPECT_EQ(Hud().HpText()->text, "63 / 100");
    game.hero->Health()->TakeDamage(1000.0f);
    ASSERT_EQ(Gm().State(), GameState::GameOver);
    EXPECT_EQ(Hud().EndTitle()->text, "Tobble got mulched...");
    EXPECT_EQ(Hud().EndStats()->text, "Rooms cleared: 1\nCoins earned: " + std::to_string(Gm().RunCoins()) +
                                          "\nBest room ever: 10\nLifetime coins: " +
                                          std::to_string(coins + Gm().RunCoins()));

    PressButton("Play Again");
    EXPECT_EQ(Gm().State(), GameState::Playing);
    EXPECT_FALSE(Hud().EndPanel()->ActiveSelf());
    EXPECT_EQ(Room(), 1);
    EXPECT_EQ(Hud().HpText()->text, "100 / 100");
    EXPECT_EQ(Hud().CoinsText()->text, "Coins: 0");
    EXPECT_EQ(MetaSave::BestRoom(), 10);
}

namespace {

// Every visible label of the composed game laid out in the real game font, at
// the designed interface size and at "Text: Large": nothing cut off at the
// bottom, nothing wider or taller than its box, no label that is meant to be
// one line wrapped onto a second, and nothing off screen. Labels with "\n"
// keep exactly their lines; the draft card descriptions may wrap but must
// stay inside their card. At Large on an 844 x 390 phone at pixel ratio 3
// (2532 x 1170 pixels) no text is under 12 CSS px.
class LabelFit : public ::testing::Test {
protected:
    static constexpr int PhoneRatio = 3;
    static constexpr int PhoneWidth = 844 * PhoneRatio;
    static constexpr int PhoneHeight = 390 * PhoneRatio;
    static constexpr int MinPhoneCssPx = 12;

    void SetUp() override {
        if (fonts->UsingFallback()) GTEST_SKIP() << "the game font (DejaVu) is not installed: " << fontMessages;
        host.Step();
    }
    void TearDown() override {
        Vibration::SetCurrent(nullptr);
        FontLibrary::SetDefault(FontLibrary::BuiltIn());
    }

    void CheckLabels(const std::string& where) {
        // Through the setting, as the player sets it.
        const bool chosen = GameSettings::LargeText();
        for (bool large : {false, true}) {
            GameSettings::SetLargeText(large);
            game.settings->Apply();
            if (game.settings->IsShown()) game.settings->Show(game.settings->OpenedFromPause());
            for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768},
                                       std::pair{PhoneWidth, PhoneHeight}}) {
                CheckAt(where + (large ? " large " : " standard ") + std::to_string(w) + "x" + std::to_string(h), w,
                        h, large && w == PhoneWidth);
            }
        }
        GameSettings::SetLargeText(chosen);
        game.settings->Apply();
    }

    void CheckAt(const std::string& where, int w, int h, bool phoneLarge) {
        UIRoot& root = *game.uiRoot;
        root.Layout(w, h);
        const ScreenRect screen = root.Bounds();
        scene.ForEachBehaviour<Text>([&](Text& t) {
            if (!t.Object().ActiveInHierarchy() || t.text.empty()) return;
            const Widget& widget = *t.GetWidget();
            const ScreenRect box = widget.Rect();
            const TextLayout& layout = t.LayoutFor(box, root.Scale());
            const std::string what = where + " \"" + t.text + "\"";
            // Card texts wrap by design; the save notice may take two lines.
            const bool wraps = t.Object().Name() == "CardDesc" || &t == game.hud->SaveNotice();
            const std::size_t breaks = static_cast<std::size_t>(std::count(t.text.begin(), t.text.end(), '\n'));
            if (!wraps) {
                EXPECT_EQ(layout.lines.size(), breaks + 1) << what << " wrapped";
            }
            for (const TextLine& line : layout.lines) EXPECT_TRUE(line.drawn) << what << " lost a line";
            EXPECT_LE(layout.size.x, box.Width() + 0.5f) << what << " is wider than its box";
            if (wraps && &t != game.hud->SaveNotice()) {
                // Drawn below its box if need be, but never out of its card.
                const ScreenRect card = t.Object().Parent()->GetBehaviour<Widget>()->Rect();
                EXPECT_LE(layout.size.y, box.y1 - card.y0 + 0.5f) << what << " runs out of its card";
            } else {
                EXPECT_LE(layout.size.y, box.Height() + 0.5f) << what << " is taller than its box";
            }
            if (phoneLarge) {
                EXPECT_GE(t.PixelSize(root.Scale()), MinPhoneCssPx * PhoneRatio) << what << " is under 12 CSS px";
            }
            ++checked;
        });
        // Nothing that shows lies off the screen.
        scene.ForEachBehaviour<Graphic>([&](Graphic& g) {
            if (!g.Object().ActiveInHierarchy() || !g.GetWidget()) return;
            if (g.Object().Parent() && g.Object().Parent()->GetBehaviour<Joystick>()) return;  // follows the finger
            const ScreenRect r = g.GetWidget()->Rect();
            const std::string what = where + " " + g.Object().Name();
            EXPECT_GE(r.x0, screen.x0 - 0.5f) << what;
            EXPECT_GE(r.y0, screen.y0 - 0.5f) << what;
            EXPECT_LE(r.x1, screen.x1 + 0.5f) << what;
            EXPECT_LE(r.y1, screen.y1 + 0.5f) << what;
        });
    }

    MemoryPreferences store;
    std::shared_ptr<FontLibrary> fonts;
    std::string fontMessages;
    TestGame launch{&store, [this] {
                   // Where the device can vibrate, settings has one row more.
                   Vibration::SetCurrent(std::make_shared<RecordingVibration>(true));
                   std::ostringstream messages;
                   fonts = FontLibrary::FromSystem(messages);
                   fontMessages = messages.str();
                   FontLibrary::SetDefault(fonts);
               }};
    HeadlessHost& host = launch.host;
    Scene& scene = launch.scene;
    const ComposedGame& game = launch.game;
    int checked = 0;
};

}  // namespace

TEST_F(LabelFit, EveryScreensLabelsFitAtPhoneDesktopAndSquarishSizes) {
    store.SetInt(MetaSave::BestRoomKey, 10);
    store.SetInt(MetaSave::CoinsKey, 2147483647);
    game.mainMenu->Show();
    CheckLabels("title");

    // Settings over the title, with every switch at its longer word.
    game.settings->Show(false);
    CheckLabels("settings");
    GameSettings::SetSoundOn(false);
    GameSettings::SetVibrationOn(false);
    GameSettings::SetLargeText(true);
    GameSettings::SetLongStick(false);
    game.settings->Show(false);
    CheckLabels("settings (changed)");
    game.settings->Hide();

    game.gameManager->StartRun();
    game.hero->Health()->maxHp = 1000.0f;
    game.hero->Health()->currentHp = 999.5f;
    game.hud->RefreshHealth();
    game.roomManager->StartRoom(10);
    game.hud->RefreshRoom();
    EXPECT_EQ(game.hud->RoomText()->text, "Room 10 \xE2\x80\x94 BOSS!");
    game.hud->CoinsText()->text = "Coins: 999999";
    host.Step();
    ASSERT_TRUE(game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy());
    CheckLabels("hud");

    // The pause panel (as after leaving the window, with its hint), the quit
    // question and settings over the pause panel.
    game.gameManager->Pause(true);
    ASSERT_TRUE(game.pauseMenu->Hint()->Object().ActiveInHierarchy());
    CheckLabels("paused");
    game.pauseMenu->QuitPanel()->SetActive(true);
    CheckLabels("quit question");
    game.pauseMenu->QuitPanel()->SetActive(false);
    game.settings->Show(true);
    CheckLabels("settings over the pause panel");
    game.gameManager->Resume();

    // Every ability on every card position, sooner or later.
    for (int draw = 0; draw < 120; ++draw) {
        game.draft->Show();
        CheckLabels("draft");
    }
    game.draft->Hide();

    game.hud->ShowEndPanel(false, 10, 99999);
    CheckLabels("end panel (lost)");
    game.hud->ShowEndPanel(true, 10, 99999);
    CheckLabels("end panel (won)");
    EXPECT_GT(checked, 100);
}

// The line that says progress is not being kept fits beside the record on the
// title and on the end panel, in its longest wordings.
TEST_F(LabelFit, TheProgressNoticeFitsOnTheTitleAndTheEndPanel) {
    RefusingStore refusing;
    refusing.SetInt(MetaSave::BestRoomKey, 10);
    refusing.SetInt(MetaSave::CoinsKey, 2147483647);
    Preferences::SetCurrent(&refusing);
    refusing.reason = "another copy of the game is saving";
    MetaSave::AddCoins(1);
    for (PreferencesTrouble::Kind off : {PreferencesTrouble::Kind::None, PreferencesTrouble::Kind::CannotRead,
                                         PreferencesTrouble::Kind::NewerFormat}) {
        refusing.off = off;
        ASSERT_FALSE(MetaSave::Notice().empty());
        game.mainMenu->Show();
        CheckLabels("title: " + MetaSave::Notice());
        game.hud->ShowEndPanel(false, 10, 99999);
        ASSERT_NE(game.hud->SaveNotice(), nullptr);
        CheckLabels("end panel: " + MetaSave::Notice());
        game.hud->HideEndPanel();
    }
    EXPECT_GT(checked, 10);
}

TEST_F(LabelFit, ALongSettingsListKeepsEveryLabelWholeInColumns) {
    // Twelve switches, with long readings: the game's eight (Motion at its
    // longer "Reduced", the music at its longer "100 %") and four more.
    GameSettings::SetReducedMotion(true);
    GameSettings::SetMusicLevel(100);
    for (const char* text : {"Stick side: Right", "Stick: Floating", "Text: Standard", "Vibration: Off"}) {
        const std::string reading = text;
        game.settings->MakeSwitch(("Extra " + reading).c_str(), [reading] { return reading; }, [] {});
    }
    game.settings->Show(false);
    CheckLabels("twelve switches");
    EXPECT_GT(checked, 0);
}

// The first-run hint (in each player's words) and the "New best!" ribbon fit
// at every size; the hint stays in the stick's strip by touch.
TEST_F(LabelFit, TheFirstRunHintAndTheNewBestRibbonFit) {
    // One frame of exactly this input (the host clears presses and touches).
    auto stepWith = [&](const InputSnapshot& in) {
        host.SetScript([in](std::uint64_t, InputSnapshot& frame) {
            frame.touches = in.touches;
            frame.mousePresent = in.mousePresent;
            frame.mouseDown = in.mouseDown;
            frame.mouseHeld = in.mouseHeld;
            frame.padMoves = in.padMoves;
        });
        host.Step();
        host.SetScript({});
    };
    game.gameManager->StartRun();
    for (bool right : {false, true}) {
        GameSettings::SetStickOnRight(right);
        game.settings->Apply();
        InputSnapshot touch;
        touch.touches = {{1, TouchPhase::Began, {10.0f, 10.0f}}};
        stepWith(touch);
        touch.touches = {{1, TouchPhase::Ended, {10.0f, 10.0f}}};
        stepWith(touch);
        ASSERT_TRUE(game.hint->IsShown());
        EXPECT_EQ(game.hint->FirstLine()->text, FirstRunHint::TouchMove);
        CheckLabels(right ? "touch hint, stick on the right" : "touch hint");
        const ScreenRect box = Widget::Of(*game.hint->Panel()).Rect();
        const float w = static_cast<float>(game.uiRoot->Bounds().x1);
        if (right) {
            EXPECT_GE(box.x0, 0.4f * w);
        } else {
            EXPECT_LE(box.x1, 0.6f * w);
        }
    }
    // Under a fixed base at rest, never over it.
    GameSettings::SetFixedStick(true);
    game.settings->Apply();
    host.Step();
    CheckLabels("touch hint, fixed stick");
    game.uiRoot->Layout(scene.Input().screenWidth, scene.Input().screenHeight);
    const ScreenRect hintBox = Widget::Of(*game.hint->Panel()).Rect();
    const ScreenRect base = game.joystick->BaseRect()->Rect();
    ASSERT_TRUE(game.joystick->BaseRect()->Object().ActiveInHierarchy());
    EXPECT_LE(hintBox.y1, base.y0 + 0.5f);
    GameSettings::SetFixedStick(false);
    game.settings->Apply();
    InputSnapshot keys;
    keys.mousePresent = true;
    keys.mouseDown = keys.mouseHeld = true;
    stepWith(keys);
    EXPECT_EQ(game.hint->FirstLine()->text, FirstRunHint::KeysHint);
    CheckLabels("keys hint");
    InputSnapshot pad;
    pad.padMoves = true;
    stepWith(pad);
    EXPECT_EQ(game.hint->FirstLine()->text, FirstRunHint::PadHint);
    CheckLabels("pad hint");

    game.hud->ShowEndPanel(false, 4, 99);
    ASSERT_TRUE(game.hud->NewBestRibbon()->ActiveInHierarchy());
    CheckLabels("end panel with New best!");
    EXPECT_GT(checked, 0);
}
