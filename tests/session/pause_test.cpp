// Pausing a run, leaving one, the settings screen and every screen worked by
// keys and a pad, through the composed game: presses go in as a player's do
// (the pointer at a widget's laid-out position, or the snapshot's navigation
// presses), and frames go through the game session as every host's do (the
// world held while paused).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixer.h"
#include "platform/compose/GameComposition.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Vibration.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "tools/sim/ScreenPoints.h"

namespace {

NavigationPresses Key(bool NavigationPresses::*which) {
    NavigationPresses n;
    n.*which = true;
    return n;
}
const NavigationPresses Escape = Key(&NavigationPresses::back);
const NavigationPresses PKey = Key(&NavigationPresses::pause);
const NavigationPresses Enter = Key(&NavigationPresses::confirm);
const NavigationPresses Right = Key(&NavigationPresses::right);
const NavigationPresses Left = Key(&NavigationPresses::left);
const NavigationPresses Down = Key(&NavigationPresses::down);
const NavigationPresses Up = Key(&NavigationPresses::up);

// A launch of the game on a store that outlives it (a restart is a second
// launch on the same store).
class Launch {
public:
    explicit Launch(MemoryPreferences& store) : fresh(store), session(std::make_unique<GameSession>(SoundClips{}, nullptr, 1)) {
        Step();
    }
    ~Launch() { Preferences::SetCurrent(nullptr); }

    void Step(NavigationPresses keys = {}) {
        InputSnapshot in = base;
        tap.Fill(in);
        in.navigation = keys;
        StepWith(in);
    }
    // One frame of exactly this input.
    void StepWith(InputSnapshot in) { session->StepExactly(1.0f / 60.0f, in); }
    // The player leaves the window (or the tab) and comes back to it.
    void LeaveAndComeBack() {
        session->Pause(PauseReason::FocusLost, base);
        session->Resume(PauseReason::FocusLost);
    }
    // Frames a new screen may take to settle, and a little more.
    static constexpr int Settle = 30;
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
    // A click on the button labelled `label`, as a player's: press, release.
    bool Press(const std::string& label) {
        scene.MutableInput().screenWidth = base.screenWidth;
        scene.MutableInput().screenHeight = base.screenHeight;
        // A screen that has just come up takes no press: wait for it, as a player does.
        std::optional<Vec2> at = screens::FindButtonCenter(scene, label);
        for (int i = 0; i < Settle && !at; ++i) {
            Step();
            at = screens::FindButtonCenter(scene, label);
        }
        if (!at) return false;
        tap.Queue(*at);
        Step();
        Step();
        return true;
    }
    bool PressNamed(const std::string& name) {
        std::optional<Vec2> at = screens::FindNamedButtonCenter(scene, name);
        for (int i = 0; i < Settle && !at; ++i) {
            Step();
            at = screens::FindNamedButtonCenter(scene, name);
        }
        if (!at) return false;
        tap.Queue(*at);
        Step();
        Step();
        return true;
    }
    // Every label that shows on screen now.
    std::vector<std::string> VisibleTexts() {
        std::vector<std::string> out;
        scene.ForEachBehaviour<Text>([&](Text& t) {
            if (t.Object().ActiveInHierarchy() && !t.text.empty()) out.push_back(t.text);
        });
        return out;
    }
    bool Shows(const std::string& text) {
        for (const std::string& t : VisibleTexts())
            if (t == text) return true;
        return false;
    }
    bool PlayUntilDraft(int maxFrames = 2400) {
        for (int i = 0; i < maxFrames && Gm().State() == GameState::Playing; ++i) {
            for (const Ref<EnemyBase>& entry : EnemyBase::All)
                if (EnemyBase* e = entry.Get(); e && e->IsAlive()) e->TakeDamage(e->currentHp + 1.0f, false, false, {});
            Step();
        }
        if (Gm().State() != GameState::Draft) return false;
        // The cards rise into place before they take a press.
        for (int i = 0; i < 120 && !game.draft->CardsReady(); ++i) Step();
        Step();
        return game.draft->CardsReady();
    }

    GameManager& Gm() { return *game.gameManager; }

private:
    // Before the game is composed: a launch starts from nothing.
    struct Fresh {
        explicit Fresh(MemoryPreferences& store) {
            ResetGameStatics();
            AudioOutput::SetCurrent(nullptr);
            Preferences::SetCurrent(&store);
        }
    } fresh;

public:
    std::unique_ptr<GameSession> session;
    Scene& scene = session->GetScene();
    const ComposedGame& game = session->Game();
    InputSnapshot base;
    screens::Tapper tap;
};

// Where everything that moves is, and the clock.
struct WorldPicture {
    std::vector<Vec3> positions;
    double time = 0.0;
    bool operator==(const WorldPicture&) const = default;
};

WorldPicture Picture(Launch& g) {
    WorldPicture p;
    p.positions.push_back(g.game.hero->Object().Position());
    for (const Ref<EnemyBase>& e : EnemyBase::All)
        if (e.Get()) p.positions.push_back(e->Object().Position());
    for (const Ref<Projectile>& s : Projectile::Pool())
        if (s.Get() && s->Object().ActiveSelf()) p.positions.push_back(s->Object().Position());
    p.time = g.scene.GetClock().TimeDouble();
    return p;
}

class PauseTest : public ::testing::Test {
protected:
    void SetUp() override { FontLibrary::SetDefault(FontLibrary::BuiltIn()); }
    void TearDown() override {
        AudioOutput::SetMasterGain(1.0f);
        AudioOutput::SetCurrent(nullptr);
        Vibration::SetCurrent(nullptr);
    }
    // Into room 1 with enemies arriving, seeds flying and the hero walking.
    void IntoRoomOne(Launch& g) {
        Random::InitState(5);
        ASSERT_TRUE(g.Press("PLAY"));
        ASSERT_EQ(g.Gm().State(), GameState::Playing);
        g.base.axisHorizontal = 1.0f;
        g.Run(90);
        ASSERT_GT(EnemyBase::All.size(), 0u);
    }

    MemoryPreferences store;
};

}  // namespace

TEST_F(PauseTest, EscapeHoldsTheWorldStillUntilEscapeAgain) {
    Launch g(store);
    IntoRoomOne(g);
    EXPECT_TRUE(g.game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy()) << "the pause button shows in play";

    g.Step(Escape);
    ASSERT_TRUE(g.Gm().Paused());
    EXPECT_EQ(g.Gm().State(), GameState::Playing) << "pausing is not a state of its own";
    for (const char* text : {"Paused", "Resume", "Settings", "Quit run"}) EXPECT_TRUE(g.Shows(text)) << text;
    EXPECT_FALSE(g.Shows("Tap Resume to play on")) << "the player asked: no hint";
    EXPECT_FALSE(g.game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy());

    // Hero, enemies, seeds and the clock stand still, the walk key held down.
    const WorldPicture before = Picture(g);
    ASSERT_GT(before.positions.size(), 2u);
    g.Run(120);
    EXPECT_TRUE(Picture(g) == before);

    g.Step(Escape);
    EXPECT_FALSE(g.Gm().Paused());
    EXPECT_FALSE(g.game.pauseMenu->IsShown());
    g.Run(2);
    EXPECT_FALSE(Picture(g) == before) << "the world moves again";
    EXPECT_TRUE(g.game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy());
}

TEST_F(PauseTest, PStartTheButtonAndResumeEachPauseOrPlayOn) {
    Launch g(store);
    IntoRoomOne(g);

    g.Step(PKey);  // P or the pad's Start
    ASSERT_TRUE(g.Gm().Paused());
    g.Step(PKey);
    EXPECT_FALSE(g.Gm().Paused());

    // The pause button by a tap, at the top right under the coin counter.
    const ScreenRect button = Widget::Of(g.game.pauseMenu->PauseButton()->Object()).Rect();
    const ScreenRect coins = g.game.hud->CoinsText()->GetWidget()->Rect();
    // 64 UI units, or a thumb's 44 points where those are smaller.
    EXPECT_NEAR(button.Width(), std::max(64.0f * g.game.uiRoot->Scale(), 44.0f), 0.5f);
    EXPECT_LE(button.y1, coins.y0) << "clear of the top strip's texts";
    EXPECT_GT(button.x0, 0.6f * 1280.0f) << "out of the stick's half of the screen";
    ASSERT_TRUE(g.PressNamed("PauseButton"));
    ASSERT_TRUE(g.Gm().Paused());
    ASSERT_TRUE(g.Press("Resume"));
    EXPECT_FALSE(g.Gm().Paused());
}

TEST_F(PauseTest, NothingPausesOutsidePlayAndThePanelNeverCoversTheDraftOrTheEndPanel) {
    Launch g(store);
    g.Step(Escape);
    g.Step(PKey);
    g.LeaveAndComeBack();
    EXPECT_FALSE(g.Gm().Paused()) << "title";
    EXPECT_FALSE(g.game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy());

    IntoRoomOne(g);
    ASSERT_TRUE(g.PlayUntilDraft());
    g.Step();
    EXPECT_FALSE(g.game.pauseMenu->PauseButtonRoot()->ActiveInHierarchy()) << "draft";
    g.Step(PKey);
    g.LeaveAndComeBack();
    EXPECT_FALSE(g.Gm().Paused());
    EXPECT_FALSE(g.game.pauseMenu->IsShown());

    g.Gm().OnDraftChosen();
    g.game.draft->Hide();
    g.Step();
    g.Step(Escape);
    ASSERT_TRUE(g.Gm().Paused());
    // A run that ends while paused (nothing in play does, but a caller might)
    // takes the panel away with it.
    g.game.hero->Health()->TakeDamage(1000.0f);
    EXPECT_EQ(g.Gm().State(), GameState::GameOver);
    EXPECT_FALSE(g.Gm().Paused());
    EXPECT_FALSE(g.game.pauseMenu->IsShown());
    g.Step(Escape);
    EXPECT_FALSE(g.Gm().Paused()) << "end panel";
}

TEST_F(PauseTest, LeavingTheWindowDuringARunShowsTheSamePanelWithThePlayOnHint) {
    Launch g(store);
    IntoRoomOne(g);
    g.LeaveAndComeBack();
    ASSERT_TRUE(g.Gm().Paused());
    EXPECT_TRUE(g.Gm().PausedAway());
    for (const char* text : {"Paused", "Tap Resume to play on", "Resume", "Settings", "Quit run"})
        EXPECT_TRUE(g.Shows(text)) << text;
    // Taps elsewhere do not wake it: only Resume (or Escape, P, Start) does.
    g.tap.Queue({20.0f, 20.0f});
    g.Run(2);
    EXPECT_TRUE(g.Gm().Paused());
    ASSERT_TRUE(g.Press("Resume"));
    EXPECT_FALSE(g.Gm().Paused());

    // Paused on purpose first, then away: still the player's own pause.
    g.Step(PKey);
    g.LeaveAndComeBack();
    EXPECT_TRUE(g.Gm().Paused());
    EXPECT_FALSE(g.Gm().PausedAway());
    EXPECT_FALSE(g.Shows("Tap Resume to play on"));
}

TEST_F(PauseTest, PausingLetsGoOfTheStick) {
    Launch g(store);
    IntoRoomOne(g);
    g.base.axisHorizontal = 0.0f;
    // A thumb on the stick, dragged right.
    InputSnapshot in = g.base;
    in.touches = {{7, TouchPhase::Began, {200.0f, 200.0f}}};
    g.StepWith(in);
    in.touches = {{7, TouchPhase::Moved, {260.0f, 200.0f}}};
    g.StepWith(in);
    ASSERT_TRUE(g.game.joystick->IsActive());
    g.Gm().Pause();
    EXPECT_FALSE(g.game.joystick->IsActive());
    EXPECT_EQ(g.game.joystick->Direction(), Vec2{});
    // The thumb lifts during the pause; after it the hero stands still.
    in.touches = {{7, TouchPhase::Ended, {260.0f, 200.0f}}};
    g.StepWith(in);
    g.Gm().Resume();
    const Vec3 at = g.game.hero->Object().Position();
    g.Run(10);
    EXPECT_EQ(g.game.hero->Object().Position().x, at.x);
}

TEST_F(PauseTest, QuitRunAsksThenBanksTheCoinsOnceAndShowsTheTitle) {
    Launch g(store);
    IntoRoomOne(g);
    ASSERT_TRUE(g.PlayUntilDraft());
    ASSERT_TRUE(g.PressNamed("DraftCard1"));
    ASSERT_EQ(g.game.roomManager->CurrentRoom(), 2);
    g.Run(60);
    const int coins = g.Gm().RunCoins();
    ASSERT_GT(coins, 0);
    const int savesBefore = store.SaveCount();

    g.Step(Escape);
    ASSERT_TRUE(g.Press("Quit run"));
    EXPECT_TRUE(g.Shows("Quit this run? Your coins are kept."));
    // "Keep playing", and Escape, go back to the pause panel.
    ASSERT_TRUE(g.Press("Keep playing"));
    EXPECT_FALSE(g.Shows("Quit this run? Your coins are kept."));
    EXPECT_TRUE(g.Gm().Paused());
    ASSERT_TRUE(g.Press("Quit run"));
    g.Step(Escape);
    EXPECT_FALSE(g.Shows("Quit this run? Your coins are kept."));
    EXPECT_TRUE(g.Gm().Paused());
    EXPECT_EQ(MetaSave::TotalCoins(), 0) << "nothing banked while asking";

    ASSERT_TRUE(g.Press("Quit run"));
    ASSERT_TRUE(g.Press("Quit"));
    EXPECT_EQ(g.Gm().State(), GameState::Menu);
    EXPECT_FALSE(g.Gm().Paused());
    EXPECT_EQ(MetaSave::TotalCoins(), coins);
    EXPECT_EQ(MetaSave::BestRoom(), 2) << "as already written when room 2 started";
    EXPECT_EQ(store.SaveCount(), savesBefore + 1) << "banked once";
    EXPECT_TRUE(g.game.mainMenu->Panel()->ActiveInHierarchy());
    EXPECT_TRUE(g.Shows("Best room: 2    Lifetime coins: " + std::to_string(coins)));
    EXPECT_FALSE(g.game.hud->EndPanel()->ActiveSelf());
    g.Run(3);
    EXPECT_TRUE(EnemyBase::All.empty()) << "the room was reset";
    // A second quit from the title does nothing.
    g.Gm().QuitRun();
    EXPECT_EQ(MetaSave::TotalCoins(), coins);
}

TEST_F(PauseTest, EnterStartsARunAndArrowsWithEnterPickACard) {
    Launch g(store);
    g.Step(Enter);
    ASSERT_EQ(g.Gm().State(), GameState::Playing) << "Enter on the title starts a run";
    ASSERT_TRUE(g.PlayUntilDraft());

    // Started by a key, the focus already shows on the left card.
    AbilityDraft& draft = *g.game.draft;
    auto focusedName = [&] { return g.game.uiRoot->FocusedButton()->Object().Name(); };
    EXPECT_TRUE(g.game.uiRoot->FocusShows());
    ASSERT_NE(g.game.uiRoot->FocusedButton(), nullptr);
    EXPECT_EQ(focusedName(), "DraftCard0");
    // A press beside the cards picks nothing and hides the focus; the next
    // arrow key only shows it again, the ones after move it.
    g.tap.Queue({3.0f, 3.0f});
    g.Run(2);
    EXPECT_FALSE(g.game.uiRoot->FocusShows());
    g.Step(Right);
    EXPECT_TRUE(g.game.uiRoot->FocusShows());
    EXPECT_EQ(focusedName(), "DraftCard0");
    g.Step(Right);
    EXPECT_EQ(focusedName(), "DraftCard1");
    g.Step(Right);
    g.Step(Right);
    EXPECT_EQ(focusedName(), "DraftCard2") << "no wrapping round";
    g.Step(Up);
    EXPECT_EQ(focusedName(), "DraftCard2") << "nothing above";
    g.Step(Left);
    EXPECT_EQ(focusedName(), "DraftCard1");
    EXPECT_EQ(g.Gm().State(), GameState::Draft);
    // The ring is drawn round the focused card.
    UIDrawList list = g.game.uiRoot->BuildDrawList(1280, 720);
    ASSERT_FALSE(list.Items().empty());
    EXPECT_EQ(list.Items().back().object, &g.game.uiRoot->FocusedButton()->Object());
    EXPECT_EQ(list.Items().back().color, UIRoot::FocusRingInner);

    g.Step(Enter);
    EXPECT_EQ(g.Gm().State(), GameState::Playing);
    EXPECT_EQ(g.game.roomManager->CurrentRoom(), 2);
    EXPECT_FALSE(draft.IsShown());

    // A touch hides the focus; the next key shows it again, where it was.
    g.tap.Queue({900.0f, 300.0f});
    g.Step();
    EXPECT_FALSE(g.game.uiRoot->FocusShows());
}

TEST_F(PauseTest, TheTitlesButtonsByKeysAndEscapeBackOutOfSettings) {
    Launch g(store);
    g.Step(Down);  // shows the focus on PLAY
    EXPECT_EQ(g.game.uiRoot->FocusedButton(), g.game.mainMenu->PlayButton());
    g.Step(Up);  // to "Settings" in the top right corner
    g.Step(Enter);
    ASSERT_TRUE(g.game.settings->IsShown());
    EXPECT_FALSE(g.game.settings->OpenedFromPause());
    EXPECT_EQ(g.Gm().State(), GameState::Menu);
    // The settings screen's first switch has the focus; Enter flips it.
    EXPECT_EQ(g.game.uiRoot->FocusedButton()->Object().Name(), "SoundSwitch");
    g.Step(Enter);
    EXPECT_EQ(g.game.settings->SoundLabel()->text, "Sound: Off");
    g.Step(Escape);
    EXPECT_FALSE(g.game.settings->IsShown());
    EXPECT_EQ(g.game.uiRoot->FocusedButton()->Object().Children()[0]->GetBehaviour<Text>()->text, "Settings")
        << "back where it was";
    g.Step(Down);
    g.Step(Enter);
    EXPECT_EQ(g.Gm().State(), GameState::Playing);

    // From the pause panel: Escape goes back to it, Start plays on from
    // settings at once.
    g.Step(Escape);
    ASSERT_TRUE(g.Press("Settings"));
    ASSERT_TRUE(g.game.settings->OpenedFromPause());
    g.Step(Escape);
    EXPECT_FALSE(g.game.settings->IsShown());
    EXPECT_TRUE(g.Gm().Paused());
    ASSERT_TRUE(g.Press("Settings"));
    g.Step(PKey);
    EXPECT_FALSE(g.Gm().Paused());
    EXPECT_FALSE(g.game.settings->IsShown());
}

TEST_F(PauseTest, EachSettingIsSavedUnderItsKeyAndComesBackAtTheNextLaunch) {
    auto recording = std::make_shared<RecordingVibration>(true);
    Vibration::SetCurrent(recording);
    {
        Launch g(store);
        EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 1.0f);
        EXPECT_FLOAT_EQ(g.game.uiRoot->sizeFactor, 1.0f);
        EXPECT_FLOAT_EQ(g.game.joystick->travel, Joystick::Radius);
        EXPECT_TRUE(store.Entries().empty()) << "defaults are not written";

        ASSERT_TRUE(g.Press("Settings"));
        for (const char* text : {"Settings", "Sound: On", "Vibration: On", "Text: Auto", "Stick: Short", "Back"})
            EXPECT_TRUE(g.Shows(text)) << text;
        const int saves = store.SaveCount();
        ASSERT_TRUE(g.Press("Sound: On"));
        ASSERT_TRUE(g.Press("Vibration: On"));
        // Auto, then Standard, then Large.
        ASSERT_TRUE(g.Press("Text: Auto"));
        EXPECT_EQ(store.GetInt(GameSettings::TextKey, -1), 0);
        ASSERT_TRUE(g.Press("Text: Standard"));
        ASSERT_TRUE(g.Press("Stick: Short"));
        EXPECT_EQ(store.SaveCount(), saves + 5) << "saved as each changes";
        for (const char* text : {"Sound: Off", "Vibration: Off", "Text: Large", "Stick: Long"})
            EXPECT_TRUE(g.Shows(text)) << text;
        EXPECT_EQ(store.GetInt(GameSettings::SoundKey, -1), 0);
        EXPECT_EQ(store.GetInt(GameSettings::VibrationKey, -1), 0);
        EXPECT_EQ(store.GetInt(GameSettings::TextKey, -1), 1);
        EXPECT_EQ(store.GetInt(GameSettings::StickKey, -1), 1);
        EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 0.0f);
        EXPECT_FLOAT_EQ(g.game.uiRoot->sizeFactor, GameSettings::LargeInterface);
        EXPECT_FLOAT_EQ(g.game.joystick->travel, GameSettings::LongStickTravel);
        ASSERT_TRUE(g.Press("Back"));
        EXPECT_FALSE(g.game.settings->IsShown());
        EXPECT_FALSE(store.HasKey(MetaSave::CoinsKey));
        EXPECT_FALSE(store.HasKey(MetaSave::BestRoomKey));
    }
    // The next launch, on the same store and a fresh sound output: silent from
    // the start, and the device opened later (the desktop's) is silent too.
    AudioOutput::SetMasterGain(1.0f);
    Launch again(store);
    EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 0.0f);
    auto mixer = std::make_shared<Mixer>(48000);
    AudioOutput::SetCurrent(mixer);
    EXPECT_FLOAT_EQ(mixer->Gain(), 0.0f);
    EXPECT_FLOAT_EQ(again.game.uiRoot->sizeFactor, GameSettings::LargeInterface);
    EXPECT_FLOAT_EQ(again.game.joystick->travel, GameSettings::LongStickTravel);
    ASSERT_TRUE(again.Press("Settings"));
    EXPECT_TRUE(again.Shows("Sound: Off"));
    EXPECT_TRUE(again.Shows("Text: Large"));
}

TEST_F(PauseTest, StoredValuesNoSettingHasReadAsTheDefaults) {
    for (std::string_view key : {GameSettings::SoundKey, GameSettings::VibrationKey, GameSettings::TextKey,
                                 GameSettings::StickKey})
        store.SetInt(key, 7);
    Launch g(store);
    EXPECT_TRUE(GameSettings::SoundOn());
    EXPECT_TRUE(GameSettings::VibrationOn());
    EXPECT_FALSE(GameSettings::LargeText());
    EXPECT_FALSE(GameSettings::LongStick());
    EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 1.0f);
    EXPECT_FLOAT_EQ(g.game.uiRoot->sizeFactor, 1.0f);
}

TEST_F(PauseTest, VibrationIsOfferedOnlyWhereTheDeviceCanAndPulsesOnAHurt) {
    {
        Launch g(store);  // the default motor: none
        ASSERT_TRUE(g.Press("Settings"));
        EXPECT_FALSE(g.Shows("Vibration: On"));
        EXPECT_TRUE(g.Shows("Text: Auto"));
        // The rows close up: the text switch sits where vibration would, one
        // row's pitch below the effects level, as the effects are below the music.
        const auto top = [](Text* label) { return label->Object().Parent()->GetBehaviour<Widget>()->anchorMax.y; };
        const SceneObject* vibRow = g.game.settings->VibrationLabel()->Object().Parent();
        EXPECT_FALSE(vibRow->ActiveSelf());
        const float pitch = top(g.game.settings->MusicLabel()) - top(g.game.settings->EffectsLabel());
        EXPECT_GT(pitch, 0.05f);
        EXPECT_NEAR(top(g.game.settings->EffectsLabel()) - top(g.game.settings->TextLabel()), pitch, 1e-5f);
        EXPECT_FLOAT_EQ(top(g.game.settings->SoundLabel()), 0.77f);
    }
    auto motor = std::make_shared<RecordingVibration>(true);
    Vibration::SetCurrent(motor);
    Launch g(store);
    ASSERT_TRUE(g.Press("PLAY"));
    PlayerHealth& health = *g.game.hero->Health();
    health.TakeDamage(10.0f);
    g.Step();
    EXPECT_EQ(motor->Pulses(), std::vector<int>{GameSettings::HurtPulseMs});
    health.Heal(5.0f);
    g.Step();
    EXPECT_EQ(motor->Pulses().size(), 1u) << "a heal is no hurt";
    GameSettings::SetVibrationOn(false);
    health.TakeDamage(10.0f);
    EXPECT_EQ(motor->Pulses().size(), 1u) << "vibration off";
    GameSettings::SetVibrationOn(true);
    // A new run puts the health back; its first hit still pulses.
    health.TakeDamage(1000.0f);
    ASSERT_EQ(g.Gm().State(), GameState::GameOver);
    const std::size_t before = motor->Pulses().size();
    ASSERT_TRUE(g.Press("Play Again"));
    health.TakeDamage(3.0f);
    EXPECT_EQ(motor->Pulses().size(), before + 1);
}

TEST_F(PauseTest, ALongStickNeedsMoreTravelForFullSpeedAndItsDeadZoneGrows) {
    store.SetInt(GameSettings::StickKey, 1);
    Launch g(store);
    Joystick& stick = *g.game.joystick;
    // 1280 x 720: two thirds of a pixel per UI unit, so the long stick's 120
    // units are 80 pixels (the short one's 70 are 46.7).
    auto drag = [&](float dx) {
        InputSnapshot in = g.base;
        in.touches = {{3, TouchPhase::Began, {200.0f, 200.0f}}};
        g.StepWith(in);
        in.touches = {{3, TouchPhase::Moved, {200.0f + dx, 200.0f}}};
        g.StepWith(in);
        const Vec2 d = stick.Direction();
        in.touches = {{3, TouchPhase::Ended, {200.0f + dx, 200.0f}}};
        g.StepWith(in);
        return d;
    };
    EXPECT_NEAR(drag(40.0f).x, 0.5f, 1e-4f);
    EXPECT_NEAR(drag(70.0f * 2.0f / 3.0f).x, 70.0f / 120.0f, 1e-4f) << "not yet full speed where Short would be";
    EXPECT_NEAR(drag(200.0f).x, 1.0f, 1e-4f);
    EXPECT_EQ(drag(9.0f), Vec2{}) << "9 px is inside the longer stick's dead zone (9.6 px)";
    GameSettings::SetLongStick(false);
    g.game.settings->Apply();
    EXPECT_NEAR(drag(9.0f).x, 9.0f / (70.0f * 2.0f / 3.0f), 1e-4f);
    // "Text: Large" makes the interface bigger, never the stick's travel, and
    // its discs still match the travel.
    GameSettings::SetLargeText(true);
    g.game.settings->Apply();
    EXPECT_NEAR(drag(40.0f).x, 40.0f / (70.0f * 2.0f / 3.0f), 1e-4f);
    InputSnapshot in = g.base;
    in.touches = {{3, TouchPhase::Began, {200.0f, 200.0f}}};
    g.StepWith(in);
    g.game.uiRoot->Layout(g.base.screenWidth, g.base.screenHeight);
    EXPECT_NEAR(stick.BaseRect()->Rect().Width(), 2.0f * 70.0f * 2.0f / 3.0f, 0.5f);
}
