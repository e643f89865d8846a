// The two widget builders every screen is made with, and how screens place
// widgets: what a label and a button are made of, the shared sprites, how
// presses reach a button through its label, and Place's anchor box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "support/ScreenScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using SF = SpriteFactory;

// Fixture for the widget tests. gtest builds a new one for each test, so widgets made in one test
// are gone in the next, and handlers or presses never carry over.
class UIHelperTest : public ::testing::Test {
protected:
    // The panel is stretched over the root, so anchors on its direct children act as fractions of
    // the whole screen. The pixel numbers expected further down rest on that.
    void SetUp() override {
        panel = s.scene.CreateObject("Screen", s.uiObject);
        Widget::Of(*panel).Stretch();
    }

    // Quads drawn for this label in a fresh draw list.
    std::size_t GlyphQuadsOf(const Text* label) {
        // The draw list is rebuilt on each call, so a change made to the label between two calls
        // shows in the second count. Items are matched by pointer, and their quads are summed
        // because a label may be spread over several items.
        UIDrawList list = s.root->BuildDrawList(ScreenScene::Width, ScreenScene::Height);
        std::size_t n = 0;
        for (const UIDrawItem& item : list.Items())
            if (item.text == label) n += item.quadCount;
        return n;
    }

    ScreenScene s;
    // Points at an object that the scene created. The fixture only borrows it and never deletes
    // it.
    SceneObject* panel = nullptr;
};

}  // namespace

TEST_F(UIHelperTest, MakeTextIsAnUnplacedLabelThatNeverTakesPresses) {
    // A sibling made first gives the last-child check below its meaning: in an empty panel the
    // first and last child would be the same.
    SceneObject* earlier = s.scene.CreateObject("Earlier", panel);
    Text* label = UIHelper::MakeText(*panel, "Coins: 0", 30, SF::InkDark, TextAnchor::MiddleRight);
    ASSERT_NE(label, nullptr);
    SceneObject& obj = label->Object();
    EXPECT_EQ(obj.Name(), "Text");
    EXPECT_EQ(obj.Parent(), panel);
    ASSERT_EQ(panel->Children().size(), 2u);
    EXPECT_EQ(panel->Children()[0], earlier);
    EXPECT_EQ(panel->Children()[1], &obj) << "made the last child";
    EXPECT_EQ(label->text, "Coins: 0");
    EXPECT_EQ(label->fontSize, 30);
    EXPECT_EQ(label->color, SF::InkDark);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(&label->Library(), &FontLibrary::Default()) << "the platform's default font";
    // This flag lets a press on a button's label go on to the image behind it, which the press
    // test below relies on.
    EXPECT_FALSE(label->hitTarget);
    EXPECT_EQ(label->fontStyle, FontStyle::Normal);
    EXPECT_EQ(label->horizontalOverflow, HorizontalOverflow::Wrap);
    EXPECT_EQ(label->verticalOverflow, VerticalOverflow::Truncate);
    // Not placed: the toolkit's default 100 x 100 units in the middle of the parent.
    const Widget* w = obj.GetBehaviour<Widget>();
    ASSERT_NE(w, nullptr);
    // Only the anchors are checked here. Both sit on the same point, so a caller has to place or
    // stretch the label before it covers a share of its parent.
    EXPECT_EQ(w->anchorMin, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(w->anchorMax, (Vec2{0.5f, 0.5f}));
}

// Place gives exactly the anchor box, whatever the widget had before: a fresh
// label (100 x 100 units in the middle), a bare object that is no widget yet,
// and a widget pinned by size and screen centre.
TEST_F(UIHelperTest, PlaceCoversExactlyTheAnchorBoxOfTheParent) {
    SceneObject* inner = s.scene.CreateObject("Inner", panel);
    // The parent is neither at the origin nor full size, so a Place that ignored the parent's
    // offset or size would fail. On a 1280 x 720 screen, x runs from 0.25 * 1280 = 320 to 0.75 *
    // 1280 = 960, and y from 360 to 720.
    Place(*inner, {0.25f, 0.5f}, {0.75f, 1.0f});
    const ScreenRect parent = s.RectOf(*inner);
    EXPECT_EQ(parent, (ScreenRect{320.0f, 360.0f, 960.0f, 720.0f}));

    Text* label = UIHelper::MakeText(*inner, "x", 24, SF::InkDark, TextAnchor::MiddleCenter);
    SceneObject* bare = s.scene.CreateObject("Bare", inner);
    SceneObject* pinned = s.scene.CreateObject("Pinned", inner);
    // Gives this object a size and a screen centre first, so the loop can show that Place
    // overrides both.
    Widget::Of(*pinned).SetSize({40.0f, 40.0f});
    Widget::Of(*pinned).SetScreenCenter({10.0f, 10.0f});
    for (SceneObject* obj : {&label->Object(), bare, pinned}) {
        Place(*obj, {0.1f, 0.2f}, {0.6f, 0.9f});
        const ScreenRect r = s.RectOf(*obj);
        // With a parent 640 wide and 360 high the box comes to x 384 to 704 and y 432 to 684. The
        // comparison allows rounding because 0.1 and 0.2 have no exact float form.
        EXPECT_FLOAT_EQ(r.x0, 320.0f + 0.1f * 640.0f) << obj->Name();
        EXPECT_FLOAT_EQ(r.y0, 360.0f + 0.2f * 360.0f) << obj->Name();
        EXPECT_FLOAT_EQ(r.x1, 320.0f + 0.6f * 640.0f) << obj->Name();
        EXPECT_FLOAT_EQ(r.y1, 360.0f + 0.9f * 360.0f) << obj->Name();
        // Matters for the pinned object, the one given a screen centre above: Place has to drop
        // it, not merely outvote it.
        EXPECT_FALSE(Widget::Of(*obj).ScreenCenter().has_value()) << obj->Name();
    }
}

TEST_F(UIHelperTest, AnEmptyLabelShowsNothingUntilItsTextIsSet) {
    Text* label = UIHelper::MakeText(*panel, "", 24, SF::InkDark, TextAnchor::MiddleCenter);
    // Room for the text, so that the count depends on the string and not on the small default box,
    // where wrapping and truncation could cut it.
    Widget::Of(label->Object()).Stretch();
    EXPECT_EQ(GlyphQuadsOf(label), 0u);
    // The field is assigned directly and no refresh is called; the next draw list has to pick the
    // new string up by itself.
    label->text = "Best room: 3";
    EXPECT_GT(GlyphQuadsOf(label), 0u);
}

TEST_F(UIHelperTest, MakeButtonIsARoundedPressableImageWithAStretchedInkLabel) {
    bool clicked = false;
    // The callback refers to this test's local variable while the button lives in the fixture's
    // scene, so no click may follow once the test body has returned.
    Button* button = UIHelper::MakeButton(*panel, "PLAY", 44, SF::GrassGreen, [&] { clicked = true; });
    ASSERT_NE(button, nullptr);
    SceneObject& obj = button->Object();
    EXPECT_EQ(obj.Name(), "Button");
    EXPECT_EQ(obj.Parent(), panel);
    EXPECT_EQ(panel->Children().back(), &obj);

    const Image* image = obj.GetBehaviour<Image>();
    ASSERT_NE(image, nullptr);
    // Equal arguments give the same shared sprite, so this one comparison pins colour, size and
    // corner value together.
    EXPECT_EQ(image->sprite, SF::RoundedRect(SF::GrassGreen, 128, 64, 0.22f));
    EXPECT_EQ(image->sprite->Rect().width, 128.0f);
    EXPECT_EQ(image->sprite->Rect().height, 64.0f);
    EXPECT_EQ(image->type, ImageType::Sliced);
    EXPECT_TRUE(image->hitTarget);
    // The green comes from the sprite, which was built with it; the image's own colour stays
    // white.
    EXPECT_EQ(image->color, Rgba::White());

    ASSERT_EQ(obj.Children().size(), 1u);
    const SceneObject* labelObj = obj.Children()[0];
    EXPECT_EQ(labelObj->Name(), "Text");
    const Text* label = labelObj->GetBehaviour<Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "PLAY");
    EXPECT_EQ(label->fontSize, 44);
    EXPECT_EQ(label->color, SF::InkDark);
    EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(label->hitTarget);
    const Widget* lw = labelObj->GetBehaviour<Widget>();
    // Anchors from 0 to 1 make the label cover the whole button, unlike a plain MakeText label,
    // whose anchors both stay at 0.5.
    EXPECT_EQ(lw->anchorMin, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(lw->anchorMax, (Vec2{1.0f, 1.0f}));

    // Calls the button directly, without any hit testing. The path from a screen position to the
    // handlers is tested separately below.
    button->Click();
    EXPECT_TRUE(clicked);
}

TEST_F(UIHelperTest, ButtonsOfOneColourShareTheirSpriteAndOtherSizesDoNot) {
    Button* a = UIHelper::MakeButton(*panel, "Play Again", 32, SF::SunYellow, nullptr);
    // Caption and font size differ from the first button's, yet the sprite must be the same:
    // neither takes part in choosing it.
    Button* b = UIHelper::MakeButton(*panel, "Other", 20, SF::SunYellow, nullptr);
    Button* c = UIHelper::MakeButton(*panel, "Main Menu", 32, SF::PetalPink, nullptr);
    const SpritePtr& sa = a->Object().GetBehaviour<Image>()->sprite;
    EXPECT_EQ(sa, b->Object().GetBehaviour<Image>()->sprite);
    EXPECT_NE(sa, c->Object().GetBehaviour<Image>()->sprite);
    EXPECT_NE(sa, SF::RoundedRect(SF::SunYellow, 128, 128, 0.08f)) << "a panel of the same colour is its own sprite";
}

TEST_F(UIHelperTest, PressesReachTheButtonThroughItsLabelAndCallbacksRunInOrder) {
    std::vector<int> calls;
    Button* button = UIHelper::MakeButton(*panel, "PLAY", 44, SF::GrassGreen, [&] { calls.push_back(1); });
    // The callback given to MakeButton is already registered, so this one comes second and the
    // expected order is 1, then 2.
    button->onClick.Add([&] { calls.push_back(2); });
    Widget::Of(button->Object()).SetAnchors({0.34f, 0.26f}, {0.66f, 0.42f});

    const ScreenRect r = s.RectOf(button->Object());
    SceneObject* labelObj = button->Object().Children()[0];
    const ScreenRect lr = s.RectOf(*labelObj);
    // A small tolerance, since the label's edges are worked out through one more parent than the
    // button's and may round differently.
    EXPECT_NEAR(lr.x0, r.x0, 1e-3f);
    EXPECT_NEAR(lr.x1, r.x1, 1e-3f);
    EXPECT_NEAR(lr.y0, r.y0, 1e-3f);
    EXPECT_NEAR(lr.y1, r.y1, 1e-3f);
    const Vec2 centre = r.Center();
    EXPECT_EQ(s.root->HitTest(centre), button->Object().GetBehaviour<Image>())
        << "the label is no hit target, so the button's image is hit";

    s.Click(centre);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    // A finger works the same way; a cancelled touch never clicks.
    s.Touch(centre, centre);
    // Each completed press adds two entries, one per handler: 2 after the mouse click, 4 after the
    // tap. The count must then stay at 4.
    EXPECT_EQ(calls.size(), 4u);
    s.Touch(centre, centre, true);
    EXPECT_EQ(calls.size(), 4u);

    // Pressed on the button, released outside it: no click.
    s.Drag(centre, {r.x1 + 40.0f, centre.y});
    EXPECT_EQ(calls.size(), 4u);
    // Pressed outside, released on it: no click either.
    s.Drag({r.x1 + 40.0f, centre.y}, centre);
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(UIHelperTest, AButtonWithoutCallbackIsPressableAndDoesNothing) {
    bool beneath = false;
    Button* under = UIHelper::MakeButton(*panel, "Under", 20, SF::Cream, [&] { beneath = true; });
    Widget::Of(under->Object()).SetAnchors({0.2f, 0.2f}, {0.8f, 0.8f});
    // Made after the other button, so it is the later sibling and lies on top. Both anchor boxes
    // have their middle at 0.5, so the point pressed below is inside both.
    Button* mute = UIHelper::MakeButton(*panel, "Mute", 20, SF::Cream, nullptr);
    Widget::Of(mute->Object()).SetAnchors({0.4f, 0.4f}, {0.6f, 0.6f});
    // A null callback is not registered at all, so a click has no empty function to call.
    EXPECT_EQ(mute->onClick.HandlerCount(), 0u);

    const Vec2 centre = s.RectOf(mute->Object()).Center();
    EXPECT_EQ(s.root->ButtonAt(centre), mute) << "drawn over the other button, it takes the press";
    s.Click(centre);
    EXPECT_FALSE(beneath) << "the press stopped at the silent button";
}
