// The title screen: its widgets, the record line read at each Show, hiding and
// showing without rebuilding, and "PLAY" pressed through the pointer.
#include <gtest/gtest.h>

#include <string>

#include "Scripts/GameManager.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "support/RefusingStore.h"
#include "support/ScreenScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;

// The box must come from anchors alone: with sizeDelta and anchoredPosition both zero, the widget
// spans exactly the min to max fractions of its parent. A missing Widget ends only this helper,
// because ASSERT_NE returns from the enclosing function, so the calling test carries on with its
// next check.
void ExpectAnchors(const SceneObject& obj, Vec2 min, Vec2 max) {
    const Widget* w = obj.GetBehaviour<Widget>();
    ASSERT_NE(w, nullptr) << obj.Name();
    EXPECT_EQ(w->anchorMin, min) << obj.Name();
    EXPECT_EQ(w->anchorMax, max) << obj.Name();
    EXPECT_EQ(w->sizeDelta, (Vec2{0.0f, 0.0f})) << obj.Name();
    EXPECT_EQ(w->anchoredPosition, (Vec2{0.0f, 0.0f})) << obj.Name();
}

// GoogleTest builds a new fixture for each test, so records, coins and widgets made in one test
// don't reach the next. The menu pointer is a plain one, set again by SetUp.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override { menu = s.AddScreen<MainMenu>("MainMenu"); }

    // Reads the live label rather than a saved copy, so a test can compare it before and after
    // Show.
    std::string Record() const { return menu->MetaText()->text; }
    // Finds the button by position, so it depends on the child order title, tagline, play, record,
    // settings. A widget inserted before PLAY would shift the index; the first test pins that
    // order.
    SceneObject* PlayButton() const { return menu->Panel()->Children()[2]; }

    ScreenScene s;
    MainMenu* menu = nullptr;
};

}  // namespace

TEST_F(MainMenuTest, BuildsTheTitleScreenShownWithAnEmptyRecordLine) {
    ExpectAnchors(menu->Object(), {0, 0}, {1, 1});
    SceneObject* panel = menu->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "MenuPanel");
    EXPECT_EQ(panel->Parent(), &menu->Object());
    EXPECT_TRUE(panel->ActiveSelf()) << "on screen from the first frame";
    ExpectAnchors(*panel, {0, 0}, {1, 1});
    const Image* bg = panel->GetBehaviour<Image>();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->sprite, SF::RoundedRect({0.45f, 0.78f, 0.95f, 0.88f}, 128, 128, 0.03f));
    // Each channel is scaled to 0-255, rounded and written as two hex digits: 0.45 * 255 = 114.75
    // gives 115 = 73, 0.78 gives 199 = C7, 0.95 gives 242 = F2 and 0.88 gives 224 = E0.
    EXPECT_EQ(SF::KeyText({0.45f, 0.78f, 0.95f, 0.88f}), "73C7F2E0");
    EXPECT_EQ(bg->type, ImageType::Simple);
    EXPECT_TRUE(bg->hitTarget);

    const auto& kids = panel->Children();
    // An ASSERT, because the checks below index the children up to 4 and must not run on a shorter
    // list.
    ASSERT_EQ(kids.size(), 5u) << "title, tagline, play, record, settings";

    const Text* title = kids[0]->GetBehaviour<Text>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(kids[0]->Name(), "Text");
    EXPECT_EQ(title->text, "MOSSGLADE");
    EXPECT_EQ(title->fontSize, 84);
    EXPECT_EQ(title->color, SF::SunYellow);
    EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(title->fontStyle, FontStyle::Bold);
    ExpectAnchors(*kids[0], {0.05f, 0.66f}, {0.95f, 0.88f});

    const Text* tagline = kids[1]->GetBehaviour<Text>();
    ASSERT_NE(tagline, nullptr);
    EXPECT_EQ(tagline->text,
              "Tobble the sprout knight defends the garden.\nMove to dodge — stand still to shoot!");
    EXPECT_EQ(tagline->fontSize, 28);
    EXPECT_EQ(tagline->color, SF::InkDark);
    EXPECT_EQ(tagline->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(tagline->fontStyle, FontStyle::Normal);
    ExpectAnchors(*kids[1], {0.08f, 0.46f}, {0.92f, 0.64f});

    EXPECT_EQ(kids[2]->Name(), "Button");
    ASSERT_NE(kids[2]->GetBehaviour<Button>(), nullptr);
    EXPECT_EQ(kids[2]->GetBehaviour<Image>()->sprite, SF::RoundedRect(SF::GrassGreen, 128, 64, 0.22f));
    const Text* play = kids[2]->Children()[0]->GetBehaviour<Text>();
    EXPECT_EQ(play->text, "PLAY");
    EXPECT_EQ(play->fontSize, 44);
    ExpectAnchors(*kids[2], {0.34f, 0.26f}, {0.66f, 0.42f});

    const Text* record = kids[3]->GetBehaviour<Text>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, menu->MetaText());
    // SetUp only adds the screen and never calls Show, so no record has been read yet.
    EXPECT_EQ(record->text, "");
    EXPECT_EQ(record->fontSize, 24);
    EXPECT_EQ(record->color, SF::InkDark);
    EXPECT_EQ(record->alignment, TextAnchor::MiddleCenter);
    ExpectAnchors(*kids[3], {0.10f, 0.08f}, {0.90f, 0.20f});

    // Beside the designed four, last: "Settings" in the top right corner,
    // clear of PLAY, the tagline and the record line, a thumb's size at least.
    ASSERT_NE(kids[4]->GetBehaviour<Button>(), nullptr);
    EXPECT_EQ(kids[4]->Children()[0]->GetBehaviour<Text>()->text, "Settings");
    const Widget& settings = *kids[4]->GetBehaviour<Widget>();
    // The two lower bounds keep the box clear of its neighbours: the tagline ends at y 0.64 and
    // PLAY at 0.42, and PLAY's right edge is at x 0.66.
    EXPECT_GE(settings.anchorMin.y, 0.66f);
    EXPECT_LE(settings.anchorMax.y, 1.0f);
    EXPECT_GE(settings.anchorMin.x, 0.66f);
    EXPECT_EQ(settings.minTargetPoints, 44.0f);
    EXPECT_EQ(menu->PlayButton(), kids[2]->GetBehaviour<Button>());
}

TEST_F(MainMenuTest, ShowReadsTheRecordFromTheStoreEachTime) {
    menu->Show();
    EXPECT_EQ(Record(), "Best room: 0    Lifetime coins: 0");

    // Room 7 reached at best; 12 coins banked on top of 30.
    MetaSave::RecordRoom(3);
    // The highest room sits in the middle of the sequence 3, 7, 5, so the later 5 shows that a
    // lower room does not replace the best.
    MetaSave::RecordRoom(7);
    MetaSave::RecordRoom(5);
    MetaSave::AddCoins(30);
    MetaSave::AddCoins(12);
    EXPECT_EQ(Record(), "Best room: 0    Lifetime coins: 0") << "read at Show only";
    menu->Show();
    EXPECT_EQ(Record(), "Best room: 7    Lifetime coins: 42");

    // Plain decimal, no grouping.
    s.store.SetInt(MetaSave::CoinsKey, 1234567);
    menu->Show();
    EXPECT_EQ(Record(), "Best room: 7    Lifetime coins: 1234567");
}

TEST_F(MainMenuTest, HideAndShowReuseTheSameWidgets) {
    SceneObject* panel = menu->Panel();
    // Counted before hiding, so that a widget created by either Hide or Show would change the
    // total.
    const std::size_t objects = s.scene.ObjectCount();
    menu->Hide();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(s.root->HitTest(s.RectOf(*PlayButton()).Center()), nullptr) << "a hidden menu takes no presses";
    // The record changes while the menu is hidden, which shows that reusing the widgets still
    // brings fresh text.
    MetaSave::RecordRoom(2);
    menu->Show();
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(menu->Panel(), panel);
    EXPECT_EQ(s.scene.ObjectCount(), objects) << "nothing rebuilt";
    EXPECT_EQ(Record(), "Best room: 2    Lifetime coins: 0");
}

TEST_F(MainMenuTest, PlayStartsARunAndThePanelSwallowsOtherPresses) {
    // Without a game manager "PLAY" does nothing at all.
    std::optional<Vec2> play = screens::FindButtonCenter(s.scene, "PLAY");
    ASSERT_TRUE(play.has_value());
    s.Click(*play);
    EXPECT_TRUE(menu->Panel()->ActiveSelf());

    GameManager* gm = s.scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    gm->mainMenu = menu;
    s.host.Step();
    EXPECT_EQ(gm->State(), GameState::Menu);

    // A press anywhere else on the title screen is taken by the panel.
    const ScreenRect playRect = s.RectOf(*PlayButton());
    // Two near misses: 30 to the left of PLAY at its mid-height, then 10 past its y1 edge at its
    // middle.
    s.Click({playRect.x0 - 30.0f, playRect.Center().y});
    s.Click({playRect.Center().x, playRect.y1 + 10.0f});
    EXPECT_EQ(gm->State(), GameState::Menu);
    // The corner has no button but still has a hit target, which is how the panel takes a press
    // without acting on it.
    EXPECT_EQ(s.root->ButtonAt({5.0f, 5.0f}), nullptr);
    EXPECT_NE(s.root->HitTest({5.0f, 5.0f}), nullptr);

    // Leaving the button before letting go is no click.
    s.Drag(*play, {playRect.x1 + 20.0f, playRect.Center().y});
    EXPECT_EQ(gm->State(), GameState::Menu);

    // The same point as the first click, now with a manager linked, so the unchanged states above
    // were not due to a bad position.
    s.Click(*play);
    EXPECT_EQ(gm->State(), GameState::Playing);
    EXPECT_FALSE(menu->Panel()->ActiveSelf()) << "the run hides the title screen";
    EXPECT_FALSE(screens::FindButtonCenter(s.scene, "PLAY").has_value());
}

TEST_F(MainMenuTest, BuildsInsideAnyWidgetParent) {
    // The same screen in the right half of the screen: every box follows it.
    SceneObject* half = s.scene.CreateObject("Half", s.uiObject);
    // The parent covers x 0.5 to 1 of a 1280 by 720 screen, so it is 640 wide, starts at 640 and
    // keeps the full height.
    Widget::Of(*half).SetAnchors({0.5f, 0.0f}, {1.0f, 1.0f});
    MainMenu* inset = s.AddScreen<MainMenu>("InsetMenu", half);
    const ScreenRect r = s.RectOf(*inset->Panel());
    EXPECT_FLOAT_EQ(r.x0, 640.0f);
    EXPECT_FLOAT_EQ(r.x1, 1280.0f);
    const ScreenRect play = s.RectOf(*inset->Panel()->Children()[2]);
    // 640 + 217.6 = 857.6 across; vertically the fractions apply to all 720, giving 187.2 and
    // 302.4.
    EXPECT_NEAR(play.x0, 640.0f + 0.34f * 640.0f, 1e-3f);
    EXPECT_NEAR(play.y0, 0.26f * 720.0f, 1e-3f);
    EXPECT_NEAR(play.y1, 0.42f * 720.0f, 1e-3f);
}

// When progress is not being kept, the record line's area says why on a
// second line; the first line and the widgets stay as they are.
TEST_F(MainMenuTest, TheRecordLineSaysWhenProgressIsNotKept) {
    RefusingStore store;
    // Stored before the loop sets any trouble, so every case starts from best room 4.
    store.SetInt(MetaSave::BestRoomKey, 4);
    Preferences::SetCurrent(&store);
    const std::size_t objects = s.scene.ObjectCount();
    const struct {
        PreferencesTrouble::Kind off;
        bool refuse;
        const char* second;  // "" for none
    } cases[] = {
        {PreferencesTrouble::Kind::CannotRead, true, "Progress can't be read, so this session won't be saved"},
        {PreferencesTrouble::Kind::NewerFormat, true,
         "Progress was saved by a newer version, so this session won't be saved"},
        {PreferencesTrouble::Kind::None, true, "Progress not saved: disk full"},
        {PreferencesTrouble::Kind::None, false, ""},
    };
    // The untroubled case has to come last: it leaves the store without a fault, and the check
    // after the loop expects a single line.
    for (const auto& c : cases) {
        store.off = c.off;
        store.refuse = c.refuse;
        MetaSave::AddCoins(3);
        menu->Show();
        // The total is asked of MetaSave on each pass because AddCoins(3) runs in every case,
        // refused or not.
        std::string expected = "Best room: 4    Lifetime coins: " + std::to_string(MetaSave::TotalCoins());
        if (*c.second) expected += std::string("\n") + c.second;
        EXPECT_EQ(Record(), expected);
    }
    EXPECT_EQ(s.scene.ObjectCount(), objects) << "no widget added";

    // RefreshRecord reads afresh without showing the panel.
    menu->Hide();
    store.SetInt(MetaSave::BestRoomKey, 9);
    menu->RefreshRecord();
    // Four passes of 3 coins make 12, so the coins added while saving was refused still count in
    // this session.
    EXPECT_EQ(Record(), "Best room: 9    Lifetime coins: 12");
    EXPECT_FALSE(menu->Panel()->ActiveSelf());
    // Points the preferences back at the fixture's store before the local one goes out of scope,
    // since the fixture outlives this test body.
    Preferences::SetCurrent(&s.store);
}
