// Made for thumbs, through the composed game in a session as a host drives
// it: a tap never falls through to a screen that has just come up (by touch
// and by mouse), "Text: Auto" picks Standard or Large for the screen, every
// button of our own screens is a thumb's size inside the safe area, the stick
// keeps its feel, changes side and can sit still, the first-run hint teaches
// and goes, and a record gets its "New best!".
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/FirstRunHint.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameComposition.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "tools/sim/ScreenPoints.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;

enum class Pointer { Touch, Mouse };

class Thumbs : public ::testing::Test {
protected:
    void SetUp() override { Launch(); }
    void TearDown() override {
        session.reset();
        Preferences::SetCurrent(nullptr);
        ResetGameStatics();
    }

    void Launch() {
        session.reset();
        ResetGameStatics();
        AudioOutput::SetCurrent(nullptr);
        Preferences::SetCurrent(&store);
        session = std::make_unique<GameSession>(SoundClips{}, nullptr, 1);
        Step();
    }

    const ComposedGame& Game() { return session->Game(); }
    GameManager& Gm() { return *Game().gameManager.Get(); }
    UIRoot& Root() { return *Game().uiRoot.Get(); }

    void Step(InputSnapshot in = {}) {
        in.screenWidth = width;
        in.screenHeight = height;
        session->StepExactly(Frame, in);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / Frame + 0.5f); ++i) Step();
    }
    // One tap at `at`: down in one frame, up in the next, by finger or mouse.
    void Tap(Vec2 at, Pointer by) {
        InputSnapshot down, up;
        if (by == Pointer::Touch) {
            down.touches = {{7, TouchPhase::Began, at}};
            up.touches = {{7, TouchPhase::Ended, at}};
        } else {
            down.mousePresent = up.mousePresent = true;
            down.mousePosition = up.mousePosition = at;
            down.mouseDown = down.mouseHeld = true;
            up.mouseUp = true;
        }
        Step(down);
        Step(up);
    }
    // The centre of the button labelled `label`, once its screen has settled.
    Vec2 Settled(const std::string& label) {
        std::optional<Vec2> at;
        for (int i = 0; i < 60 && !(at = screens::FindButtonCenter(session->GetScene(), label)); ++i) Step();
        EXPECT_TRUE(at.has_value()) << label;
        return at.value_or(Vec2{});
    }
    Button* ButtonAt(Vec2 p) {
        Root().Layout(width, height);
        return Root().ButtonAt(p);
    }
    // A run ended by the hero's fall, its end panel up.
    void LoseARun() {
        Gm().StartRun();
        Step();
        Game().hero->Health()->TakeDamage(1e6f);
        for (int i = 0; i < 120 && Gm().State() != GameState::GameOver; ++i) Step();
        ASSERT_EQ(Gm().State(), GameState::GameOver);
    }

    MemoryPreferences store;
    std::unique_ptr<GameSession> session;
    int width = 1280, height = 720;
};

// "Main Menu" tapped twice 130 ms apart on the end panel: the second tap lands
// on PLAY, which has just come up under it, and presses nothing; a deliberate
// tap 0.35 s after the title came up starts a run.
TEST_F(Thumbs, ADoubleTapOnMainMenuNeverStartsARunButALaterTapDoes) {
    for (Pointer by : {Pointer::Touch, Pointer::Mouse}) {
        SCOPED_TRACE(by == Pointer::Touch ? "touch" : "mouse");
        LoseARun();
        const Vec2 menu = Settled("Main Menu");
        Tap(menu, by);  // 2 frames
        ASSERT_EQ(Gm().State(), GameState::Menu);
        EXPECT_EQ(ButtonAt(menu), Game().mainMenu->PlayButton()) << "PLAY lies under the spot";
        Run(0.1f);  // the second tap 130 ms after the first
        Tap(menu, by);
        EXPECT_EQ(Gm().State(), GameState::Menu) << "the second tap fell through";
        Run(0.35f - 0.13f - 2 * Frame);
        Tap(menu, by);
        EXPECT_EQ(Gm().State(), GameState::Playing) << "a deliberate tap 0.35 s later";
    }
}

// The pause panel's "Settings" tapped twice: the second tap lands on the
// settings screen that has just come up and changes nothing; a press held
// from the pause panel and let go over a switch changes nothing either.
TEST_F(Thumbs, ADoubleTapOnSettingsNeverPressesWhatCameUpUnderIt) {
    for (Pointer by : {Pointer::Touch, Pointer::Mouse}) {
        SCOPED_TRACE(by == Pointer::Touch ? "touch" : "mouse");
        Gm().StartRun();
        Run(0.5f);
        Gm().Pause();
        Step();
        Settled("Settings");
        // A spot on the pause panel's "Settings" that a switch will lie under.
        Root().Layout(width, height);
        Button* opener = nullptr;
        session->GetScene().ForEachBehaviour<Button>([&](Button& b) {
            const Text* t = b.Object().Children().empty() ? nullptr : b.Object().Children().front()->GetBehaviour<Text>();
            if (t && t->text == "Settings" && b.Object().ActiveInHierarchy()) opener = &b;
        });
        ASSERT_NE(opener, nullptr);
        const ScreenRect r = Widget::Of(opener->Object()).Rect();
        Game().settings->Show(true);
        Vec2 settings{};
        Button* under = nullptr;
        for (float fy = 0.1f; fy < 1.0f && !under; fy += 0.1f)
            for (float fx = 0.05f; fx < 1.0f && !under; fx += 0.05f) {
                settings = {r.x0 + fx * r.Width(), r.y0 + fy * r.Height()};
                Button* b = ButtonAt(settings);
                if (b && b->Object().Name().find("Switch") != std::string::npos) under = b;
            }
        ASSERT_NE(under, nullptr) << "no switch lies under the pause panel's Settings";
        Game().settings->Hide();
        Root().Layout(width, height);
        ASSERT_EQ(ButtonAt(settings), opener);
        Tap(settings, by);
        ASSERT_TRUE(Game().settings->IsShown());
        // Wherever the spot falls on the new screen, nothing there is pressed.
        std::vector<std::string> before;
        session->GetScene().ForEachBehaviour<Text>([&](Text& t) { before.push_back(t.text); });
        Run(0.1f);
        Tap(settings, by);
        std::vector<std::string> after;
        session->GetScene().ForEachBehaviour<Text>([&](Text& t) { after.push_back(t.text); });
        EXPECT_EQ(after, before);
        EXPECT_TRUE(Game().settings->IsShown());
        for (std::string_view key : {GameSettings::SoundKey, GameSettings::VibrationKey, GameSettings::TextKey,
                                     GameSettings::StickKey, GameSettings::StickSideKey, GameSettings::StickBaseKey,
                                     GameSettings::MusicKey, GameSettings::EffectsKey, GameSettings::MotionKey,
                                     GameSettings::OutlinesKey})
            EXPECT_FALSE(store.HasKey(key)) << key << " written";
        // The sound switch, pressed at once and at 0.35 s.
        Root().Layout(width, height);
        const Vec2 sound = Widget::Of(*Game().settings->SoundLabel()->Object().Parent()).Rect().Center();
        Game().settings->Hide();
        Game().settings->Show(true);
        Step();
        Tap(sound, by);
        EXPECT_EQ(Game().settings->SoundLabel()->text, "Sound: On");
        Run(0.35f);
        Tap(sound, by);
        EXPECT_EQ(Game().settings->SoundLabel()->text, "Sound: Off");
        GameSettings::SetSoundOn(true);
        store.DeleteKey(GameSettings::SoundKey);
        Game().settings->Hide();
        Gm().Resume();
        Gm().QuitRun();
        Step();
    }
}

// A press that began on one screen is never a click on the next, even when
// it is let go long after.
TEST_F(Thumbs, APressBegunOnAnotherScreenNeverClicksTheNewOne) {
    LoseARun();
    const Vec2 menu = Settled("Main Menu");
    InputSnapshot down;
    down.touches = {{4, TouchPhase::Began, menu}};
    Step(down);
    Gm().BackToMenu();  // the screen changes under the finger
    InputSnapshot held;
    held.touches = {{4, TouchPhase::Stationary, menu}};
    for (int i = 0; i < 40; ++i) Step(held);
    InputSnapshot up;
    up.touches = {{4, TouchPhase::Ended, menu}};
    Step(up);
    EXPECT_EQ(Gm().State(), GameState::Menu);
}

// Auto is Large where the smallest text would be under 12 points, Standard
// elsewhere; a stored choice wins, and only Auto is the key's absence.
TEST_F(Thumbs, TextAutoPicksTheSizeForTheScreenAndAChoiceIsKept) {
    struct Case {
        const char* name;
        int w, h;
        float ratio;
        float factor;
    } cases[] = {
        {"844x390x3", 844 * 3, 390 * 3, 3.0f, GameSettings::LargeInterface},
        {"390x844x3", 390 * 3, 844 * 3, 3.0f, GameSettings::LargeInterface},
        {"1280x720", 1280, 720, 1.0f, 1.0f},
        {"2560x1440", 2560, 1440, 1.0f, 1.0f},
        {"2560x1440 at 2", 2560, 1440, 2.0f, 1.0f},
        {"1280x720 at 2", 1280, 720, 2.0f, GameSettings::LargeInterface},
    };
    EXPECT_EQ(GameSettings::Text(), TextSize::Auto);
    for (const Case& c : cases) {
        session->SetPixelRatio(c.ratio);
        Root().Layout(c.w, c.h);
        EXPECT_FLOAT_EQ(Root().LayoutFactor(), c.factor) << c.name;
        EXPECT_FLOAT_EQ(Root().Scale(), UIRoot::ScaleFor(c.w, c.h) * c.factor) << c.name;
    }
    // Chosen: kept under the old values, whatever the screen.
    for (auto [stored, size, factor] : {std::tuple{0, TextSize::Standard, 1.0f},
                                        std::tuple{1, TextSize::Large, GameSettings::LargeInterface},
                                        std::tuple{2, TextSize::Auto, GameSettings::LargeInterface},
                                        std::tuple{9, TextSize::Auto, GameSettings::LargeInterface}}) {
        store.SetInt(GameSettings::TextKey, stored);
        EXPECT_EQ(GameSettings::Text(), size) << stored;
        Game().settings->Apply();
        session->SetPixelRatio(3.0f);
        Root().Layout(844 * 3, 390 * 3);
        EXPECT_FLOAT_EQ(Root().LayoutFactor(), factor) << stored;
    }
    // The switch goes round Auto, Standard, Large and stores 0, 1, then 2.
    store.DeleteKey(GameSettings::TextKey);
    Game().settings->Show(false);
    for (auto [label, value] : {std::pair{"Text: Standard", 0}, std::pair{"Text: Large", 1}, std::pair{"Text: Auto", 2}}) {
        Game().settings->TextLabel()->Object().Parent()->GetBehaviour<Button>()->Click();
        EXPECT_EQ(Game().settings->TextLabel()->text, label);
        EXPECT_EQ(store.GetInt(GameSettings::TextKey, -1), value);
    }
}

// The screens the layout checks run on: a phone in landscape with a notch and
// without, one held upright, and two monitors.
struct Screen {
    const char* name;
    int w, h;
    float ratio;
    ScreenInsets insets;  // points
};
const Screen ScreensToTry[] = {
    {"844x390x3 notched", 844 * 3, 390 * 3, 3.0f, {47.0f, 34.0f, 0.0f, 21.0f}},
    {"844x390x3", 844 * 3, 390 * 3, 3.0f, {}},
    {"390x844x3", 390 * 3, 844 * 3, 3.0f, {0.0f, 0.0f, 47.0f, 34.0f}},
    {"1280x720", 1280, 720, 1.0f, {}},
    {"2560x1440", 2560, 1440, 1.0f, {}},
};

// Every button of our own screens is at least 44 x 44 points and 8 points
// inside the safe area; the designed screens' buttons keep their boxes.
TEST_F(Thumbs, OurButtonsAreAThumbsSizeInsideTheSafeAreaOnEveryScreen) {
    for (bool right : {false, true}) {
        GameSettings::SetStickOnRight(right);
        Game().settings->Apply();
        for (const Screen& s : ScreensToTry) {
            const std::string where = std::string(s.name) + (right ? " stick right" : "");
            session->SetPixelRatio(s.ratio);
            session->SetSafeArea({s.insets.left * s.ratio, s.insets.right * s.ratio, s.insets.top * s.ratio,
                                  s.insets.bottom * s.ratio});
            Game().pauseMenu->PauseButtonRoot()->SetActive(true);
            Game().pauseMenu->Panel()->SetActive(true);
            Game().pauseMenu->QuitPanel()->SetActive(true);
            Game().settings->Show(true);
            Root().Layout(s.w, s.h);
            const ScreenRect safe = Root().Bounds();
            const float least = 44.0f * s.ratio - 0.5f, margin = 8.0f * s.ratio - 0.5f;
            std::vector<SceneObject*> ours = {&Game().pauseMenu->PauseButton()->Object(),
                                              Game().mainMenu->Panel()->Children().back()};
            for (SceneObject* panel : {Game().pauseMenu->Panel(), Game().pauseMenu->QuitPanel(), Game().settings->Panel()})
                session->GetScene().ForEachBehaviour<Button>([&](Button& b) {
                    for (SceneObject* o = b.Object().Parent(); o; o = o->Parent())
                        if (o == panel && b.Object().ActiveSelf()) {
                            ours.push_back(&b.Object());
                            break;
                        }
                });
            ASSERT_GE(ours.size(), 10u);
            for (SceneObject* o : ours) {
                const ScreenRect r = Widget::Of(*o).Rect();
                const Text* label = o->Children().empty() ? nullptr : o->Children().front()->GetBehaviour<Text>();
                const std::string what = where + " " + (label && !label->text.empty() ? label->text : o->Name());
                EXPECT_GE(r.Width(), least) << what;
                EXPECT_GE(r.Height(), least) << what;
                EXPECT_GE(r.x0 - safe.x0, margin) << what;
                EXPECT_GE(r.y0 - safe.y0, margin) << what;
                EXPECT_GE(safe.x1 - r.x1, margin) << what;
                EXPECT_GE(safe.y1 - r.y1, margin) << what;
            }
            // The pause button stays out of the stick's strip.
            const ScreenRect pause = Widget::Of(Game().pauseMenu->PauseButton()->Object()).Rect();
            if (right) {
                EXPECT_LT(pause.x1, 0.4f * static_cast<float>(s.w)) << where;
            } else {
                EXPECT_GT(pause.x0, 0.6f * static_cast<float>(s.w)) << where;
            }
            Game().settings->Hide();
            Game().pauseMenu->Hide();
        }
    }
    // PLAY keeps its designed box.
    const Widget& play = Widget::Of(Game().mainMenu->PlayButton()->Object());
    EXPECT_EQ(play.anchorMin, (Vec2{0.34f, 0.26f}));
    EXPECT_EQ(play.anchorMax, (Vec2{0.66f, 0.42f}));
    EXPECT_EQ(play.minTargetPoints, 0.0f);
}

// The title's "Settings" sits clear of the HUD's strip, which shows dimmed
// through the title's panel (a digit of the coin counter peeked out beside
// it), and of the title's name, on every screen; the strip keeps its boxes.
TEST_F(Thumbs, TheTitlesSettingsCoversNothingOfTheStripOrTheName) {
    // Where a label's lines are drawn (the strip's are one line each).
    auto ink = [](Text& t) {
        const Widget& w = Widget::Of(t.Object());
        const Vec2 size = t.LayoutFor(w.Rect(), w.LayoutScale()).size;
        const ScreenRect box = w.Rect();
        const float x0 = t.alignment == TextAnchor::MiddleRight ? box.x1 - size.x : box.Center().x - 0.5f * size.x;
        return ScreenRect{x0, box.Center().y - 0.5f * size.y, x0 + size.x, box.Center().y + 0.5f * size.y};
    };
    auto overlap = [](const ScreenRect& a, const ScreenRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    ASSERT_EQ(Gm().State(), GameState::Menu);
    Game().hud->RefreshAll();
    Game().hud->CoinsText()->text = "Coins: 12345";  // a wide counter
    Button* settings = nullptr;
    for (SceneObject* child : Game().mainMenu->Panel()->Children())
        if (Button* b = child->GetBehaviour<Button>(); b && child->Children()[0]->GetBehaviour<Text>()->text == "Settings")
            settings = b;
    ASSERT_NE(settings, nullptr);
    Text* name = Game().mainMenu->Panel()->Children().front()->GetBehaviour<Text>();
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->text, "MOSSGLADE");
    for (const Screen& s : ScreensToTry) {
        session->SetPixelRatio(s.ratio);
        session->SetSafeArea({s.insets.left * s.ratio, s.insets.right * s.ratio, s.insets.top * s.ratio,
                              s.insets.bottom * s.ratio});
        Root().Layout(s.w, s.h);
        const ScreenRect button = Widget::Of(settings->Object()).Rect();
        const HUD& hud = *Game().hud;
        const std::pair<const char*, ScreenRect> covered[] = {
            {"the health bar", Widget::Of(*hud.HpFill()->Object().Parent()).Rect()},
            {"the room", ink(*hud.RoomText())},
            {"the coin counter", ink(*hud.CoinsText())},
            {"the coin counter's box", Widget::Of(hud.CoinsText()->Object()).Rect()},
            {"the name", ink(*name)},
        };
        for (const auto& [what, r] : covered)
            EXPECT_FALSE(overlap(button, r)) << s.name << ": Settings covers " << what;
    }
    const Widget& coins = Widget::Of(Game().hud->CoinsText()->Object());
    EXPECT_EQ(coins.anchorMin, (Vec2{0.66f, 0.90f}));
    EXPECT_EQ(coins.anchorMax, (Vec2{0.98f, 0.97f}));
}

// The stick's travel follows the screen and the Stick setting only; on the
// right it takes fingers in the right 60 %; fixed, its base sits at its place
// and the knob goes from there towards the thumb.
TEST_F(Thumbs, TheStickKeepsItsFeelChangesSideAndCanSitStill) {
    Gm().StartRun();
    Step();
    Joystick& stick = *Game().joystick.Get();
    auto press = [&](Vec2 at, Vec2 to) {
        InputSnapshot in;
        in.touches = {{3, TouchPhase::Began, at}};
        Step(in);
        in.touches = {{3, TouchPhase::Moved, to}};
        Step(in);
        const Vec2 d = stick.Direction();
        const bool active = stick.IsActive();
        const Vec2 base = stick.BaseRect()->ScreenCenter().value_or(Vec2{});
        in.touches = {{3, TouchPhase::Ended, to}};
        Step(in);
        return std::tuple{d, active, base};
    };
    // 1280 x 720: 70 units of travel are 46.7 pixels, whatever the text size.
    for (TextSize text : {TextSize::Standard, TextSize::Large}) {
        GameSettings::SetText(text);
        Game().settings->Apply();
        const auto [d, active, base] = press({200.0f, 200.0f}, {200.0f + 70.0f / 3.0f, 200.0f});
        EXPECT_TRUE(active);
        EXPECT_NEAR(d.x, 0.5f, 1e-3f);
    }
    // Left-handed: the right 60 % takes the stick, the left 40 % does not.
    GameSettings::SetStickOnRight(true);
    Game().settings->Apply();
    EXPECT_FALSE(std::get<1>(press({300.0f, 200.0f}, {320.0f, 200.0f})));
    EXPECT_TRUE(std::get<1>(press({900.0f, 200.0f}, {920.0f, 200.0f})));
    // Fixed: wherever the thumb lands, the base is at its place.
    GameSettings::SetFixedStick(true);
    Game().settings->Apply();
    const Vec2 place = stick.FixedCenter(width, height);
    EXPECT_NEAR(place.x, (1.0f - Joystick::FixedPlace.x) * width, 0.5f);
    const auto [d, active, base] = press({900.0f, 300.0f}, {place.x + 100.0f, place.y});
    EXPECT_TRUE(active);
    EXPECT_EQ(base, place);
    EXPECT_NEAR(d.x, 1.0f, 1e-3f);
    EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    // At rest in play it shows at its place; on the title it does not.
    Step();
    EXPECT_TRUE(stick.BaseRect()->Object().ActiveSelf());
    Gm().QuitRun();
    Step();
    EXPECT_FALSE(stick.BaseRect()->Object().ActiveSelf());
}

// The hint shows in room 1 until the hero has moved and then fired, in the
// words of what the player plays with, and never again once done.
TEST_F(Thumbs, TheFirstRunHintTeachesOnceAndIsKeptDone) {
    FirstRunHint& hint = *Game().hint.Get();
    EXPECT_FALSE(hint.IsShown()) << "not on the title";
    Gm().StartRun();
    InputSnapshot touch;
    touch.touches = {{2, TouchPhase::Began, {100.0f, 100.0f}}};
    Step(touch);
    touch.touches = {{2, TouchPhase::Ended, {100.0f, 100.0f}}};
    Step(touch);
    ASSERT_TRUE(hint.IsShown());
    EXPECT_EQ(hint.FirstLine()->text, FirstRunHint::TouchMove);
    EXPECT_EQ(hint.SecondLine()->text, FirstRunHint::TouchShoot);
    // A pad and the keys get their own words.
    InputSnapshot pad;
    pad.axisHorizontal = 0.0f;
    pad.padMoves = true;
    Step(pad);
    EXPECT_EQ(hint.FirstLine()->text, FirstRunHint::PadHint);
    InputSnapshot keys;
    keys.mousePresent = true;
    keys.axisHorizontal = 1.0f;
    for (int i = 0; i < 20; ++i) Step(keys);
    EXPECT_EQ(hint.FirstLine()->text, FirstRunHint::KeysHint);
    EXPECT_FALSE(hint.SecondLine()->Object().ActiveSelf());
    EXPECT_TRUE(hint.IsShown()) << "moved, but not yet fired";
    EXPECT_FALSE(store.HasKey(FirstRunHint::DoneKey));
    // Standing still, he fires at the first enemy in range.
    const int volleys = Game().hero->VolleysFired();
    for (int i = 0; i < 900 && Game().hero->VolleysFired() == volleys; ++i) Step();
    ASSERT_GT(Game().hero->VolleysFired(), volleys);
    Step();
    EXPECT_FALSE(hint.IsShown());
    EXPECT_EQ(store.GetInt(FirstRunHint::DoneKey, 0), 1);
    // A new launch, a new run: never again.
    Launch();
    Gm().StartRun();
    Run(0.5f);
    EXPECT_FALSE(Game().hint->IsShown());
}

// "New best!" shows on the end panel of a run that beat the best room kept
// before it, and not on one that did not.
TEST_F(Thumbs, ARecordGetsNewBestOnTheEndPanel) {
    LoseARun();  // room 1, a first record (none was kept)
    HUD& hud = *Game().hud.Get();
    ASSERT_NE(hud.NewBestRibbon(), nullptr);
    EXPECT_TRUE(hud.NewBestRibbon()->ActiveInHierarchy());
    EXPECT_EQ(hud.NewBestRibbon()->Children().front()->GetBehaviour<Text>()->text, HUD::NewBestText);
    Step();
    LoseARun();  // room 1 again: no record
    EXPECT_FALSE(hud.NewBestRibbon()->ActiveInHierarchy());
    // Reaching room 3 beats it.
    Step();
    Gm().StartRun();
    Game().roomManager->StartRoom(3);
    Step();
    Game().hero->Health()->TakeDamage(1e6f);
    for (int i = 0; i < 120 && Gm().State() != GameState::GameOver; ++i) Step();
    ASSERT_EQ(Gm().State(), GameState::GameOver);
    EXPECT_EQ(MetaSave::BestRoom(), 3);
    EXPECT_TRUE(hud.NewBestRibbon()->ActiveInHierarchy());
}

}  // namespace
