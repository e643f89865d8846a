// How the screens sit on phones and desktops: every full-screen panel covers
// the insets of a notch and a home bar while what is on it stays inside, and
// the settings screen lays out however many switches it has (inside the safe
// area at every screen size and interface size, one thumb's height a row at
// least, no row over another, over the title or over "Back"; the first rows
// as designed while they fit in one column).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Scripts/AbilityDraft.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/MainMenu.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/SettingsMenu.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/core/Vibration.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "support/TestGame.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"
#include "support/RefusingStore.h"

namespace {

struct Screen {
    const char* name;
    int width, height;  // pixels
    float ratio;        // pixels per CSS px
    ScreenInsets insets;  // CSS px
};

// The phones with a notch and a home bar (47 / 34 left and right, 21 below).
const Screen Screens[] = {
    {"844x390x3", 844 * 3, 390 * 3, 3.0f, {47.0f, 34.0f, 0.0f, 21.0f}},
    {"390x844x3", 390 * 3, 844 * 3, 3.0f, {0.0f, 0.0f, 47.0f, 34.0f}},
    {"1280x720", 1280, 720, 1.0f, {}},
    {"2560x1440", 2560, 1440, 1.0f, {}},
    {"2560x1440 at 2", 2560, 1440, 2.0f, {}},
};

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x0 < b.x1 - 0.5f && b.x0 < a.x1 - 0.5f && a.y0 < b.y1 - 0.5f && b.y0 < a.y1 - 0.5f;
}

class SettingsLayout : public ::testing::Test {
protected:
    void SetUp() override { host.Step(); }
    void TearDown() override { Vibration::SetCurrent(nullptr); }

    // `extra` more switches, each reading a label as long as the longest.
    void AddSwitches(int extra) {
        for (int i = 0; i < extra; ++i) {
            const std::string name = "ExtraSwitch" + std::to_string(i);
            game.settings->MakeSwitch(name.c_str(), [] { return std::string("Effects: 100%"); }, [] {});
        }
    }

    std::vector<ScreenRect> RowRects() {
        std::vector<ScreenRect> rows;
        for (SceneObject* child : game.settings->Panel()->Children())
            if (child->GetBehaviour<Button>() && child->Name() != "BackButton" && child->ActiveSelf())
                rows.push_back(child->GetBehaviour<Widget>()->Rect());
        return rows;
    }

    // Everything the screen shows, checked on every screen at both sizes.
    void CheckEverywhere(const std::string& what) {
        for (bool large : {false, true}) {
            GameSettings::SetLargeText(large);
            game.settings->Apply();
            game.settings->Show(false);
            for (const Screen& s : Screens) {
                const std::string where = what + (large ? " large " : " standard ") + s.name;
                UIRoot& root = *game.uiRoot;
                root.pixelsPerPoint = s.ratio;
                root.safeArea = {s.insets.left * s.ratio, s.insets.right * s.ratio, s.insets.top * s.ratio,
                                 s.insets.bottom * s.ratio};
                root.Layout(s.width, s.height);
                const ScreenRect safe = root.Bounds();
                const float margin = UIRoot::TargetMarginPoints * s.ratio;
                const ScreenRect title = Widget::Of(*game.settings->Panel()->FindChild("Text")).Rect();
                const ScreenRect back = Widget::Of(*game.settings->Panel()->FindChild("BackButton")).Rect();
                std::vector<ScreenRect> targets = RowRects();
                ASSERT_GE(targets.size(), 4u) << where;
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    const ScreenRect& r = targets[i];
                    const std::string row = where + " row " + std::to_string(i);
                    EXPECT_GE(r.Height(), 44.0f * s.ratio - 0.5f) << row << " shorter than a thumb";
                    EXPECT_FALSE(Overlap(r, title)) << row << " over the title";
                    EXPECT_FALSE(Overlap(r, back)) << row << " over Back";
                    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(r, targets[j])) << row << " over row " << j;
                }
                targets.push_back(back);
                for (const ScreenRect& r : targets) {
                    EXPECT_GE(r.x0, safe.x0 + margin - 0.5f) << where;
                    EXPECT_GE(r.y0, safe.y0 + margin - 0.5f) << where;
                    EXPECT_LE(r.x1, safe.x1 - margin + 0.5f) << where;
                    EXPECT_LE(r.y1, safe.y1 - margin + 0.5f) << where;
                    // Room for the label's size, whatever its text.
                    EXPECT_GE(r.Height(), 34.0f * root.Scale()) << where;
                }
                // The backdrop still covers the whole screen.
                const ScreenRect panel = Widget::Of(*game.settings->Panel()).Rect();
                EXPECT_EQ(panel, (ScreenRect{0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)}))
                    << where;
            }
        }
    }

    MemoryPreferences store;
    TestGame t{&store, [] {
                   Vibration::SetCurrent(std::make_shared<RecordingVibration>(true));
                   FontLibrary::SetDefault(FontLibrary::BuiltIn());
               }};
    HeadlessHost& host = t.host;
    Scene& scene = t.scene;
    const ComposedGame& game = t.game;
};

TEST_F(SettingsLayout, TheDesignedRowsStayAsTheyWereAtTheDesktopsSize) {
    game.settings->Show(false);
    game.uiRoot->Layout(1280, 720);
    // Ten switches (Music, Effects, Motion, Outlines and the stick's side and base beside the first four) no longer fit
    // one column above "Back": each column keeps the designed rows, from 0.77
    // down a pitch of 0.125, each 0.10 tall, the first starting the list.
    int index = 0;
    float columnLeft = -1.0f;
    for (const char* name : {"SoundSwitch", "MusicSwitch", "EffectsSwitch", "VibrationSwitch", "TextSwitch", "StickSwitch",
                             "StickSideSwitch", "StickBaseSwitch", "MotionSwitch", "OutlinesSwitch"}) {
        SceneObject& row = *game.settings->SwitchLabel(name)->Object().Parent();
        if (!row.ActiveSelf()) continue;
        const Widget& w = Widget::Of(row);
        if (w.anchorMin.x != columnLeft) {
            columnLeft = w.anchorMin.x;
            index = 0;
        }
        EXPECT_NEAR(w.anchorMax.y, 0.77f - 0.125f * static_cast<float>(index), 1e-5f) << name;
        EXPECT_NEAR(w.anchorMax.y - w.anchorMin.y, 0.10f, 1e-5f) << name;
        ++index;
    }
    EXPECT_NEAR(Widget::Of(*game.settings->SwitchLabel("SoundSwitch")->Object().Parent()).anchorMax.y, 0.77f, 1e-5f);
    EXPECT_EQ(game.settings->SwitchLabel("NoSuchSwitch"), nullptr);
}

TEST_F(SettingsLayout, FourSwitchesFitEveryScreen) { CheckEverywhere("four switches"); }

TEST_F(SettingsLayout, ALongListGoesIntoColumnsAndStillFits) {
    AddSwitches(8);
    CheckEverywhere("twelve switches");
    // On the landscape phone they need more than one column.
    GameSettings::SetLargeText(false);
    game.settings->Apply();
    game.settings->Show(false);
    game.uiRoot->pixelsPerPoint = 3.0f;
    game.uiRoot->Layout(844 * 3, 390 * 3);
    float left = 1e9f, right = -1e9f;
    for (const ScreenRect& r : RowRects()) {
        left = std::min(left, r.x0);
        right = std::max(right, r.x1);
    }
    EXPECT_GT(right - left, 0.5f * 844 * 3) << "side by side";
}

TEST_F(SettingsLayout, ANewSwitchReadsChangesAndHidesAsItSays) {
    int value = 0;
    bool offered = true;
    Text* label = game.settings->MakeSwitch(
        "CountSwitch", [&] { return "Count: " + std::to_string(value); }, [&] { ++value; }, [&] { return offered; });
    ASSERT_NE(label, nullptr);
    game.settings->Show(false);
    EXPECT_EQ(label->text, "Count: 0");
    label->Object().Parent()->GetBehaviour<Button>()->Click();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(label->text, "Count: 1");
    offered = false;
    game.settings->Show(false);
    EXPECT_FALSE(label->Object().Parent()->ActiveSelf());
    EXPECT_EQ(game.settings->SwitchLabel("CountSwitch"), label);
}

TEST_F(SettingsLayout, EveryFullScreenPanelCoversTheInsetsItsContentStaysInside) {
    const Screen& phone = Screens[0];
    UIRoot& root = *game.uiRoot;
    root.pixelsPerPoint = phone.ratio;
    root.safeArea = {phone.insets.left * 3.0f, phone.insets.right * 3.0f, 0.0f, phone.insets.bottom * 3.0f};
    game.draft->Show();
    game.settings->Show(false);
    game.pauseMenu->Show(true);
    game.pauseMenu->QuitPanel()->SetActive(true);
    root.Layout(phone.width, phone.height);
    const ScreenRect whole{0.0f, 0.0f, static_cast<float>(phone.width), static_cast<float>(phone.height)};
    const ScreenRect safe = root.Bounds();
    ASSERT_GT(safe.x0, 0.0f);
    for (SceneObject* panel : {game.mainMenu->Panel(), game.draft->Panel(), game.settings->Panel(),
                               game.pauseMenu->Panel(), game.pauseMenu->QuitPanel()}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Widget::Of(*panel).Rect(), whole) << panel->Name() << " leaves a band";
        for (SceneObject* child : panel->Children()) {
            const ScreenRect r = Widget::Of(*child).Rect();
            const std::string what = panel->Name() + " / " + child->Name();
            EXPECT_GE(r.x0, safe.x0 - 0.5f) << what;
            EXPECT_GE(r.y0, safe.y0 - 0.5f) << what;
            EXPECT_LE(r.x1, safe.x1 + 0.5f) << what;
            EXPECT_LE(r.y1, safe.y1 + 0.5f) << what;
        }
    }
}

}  // namespace
