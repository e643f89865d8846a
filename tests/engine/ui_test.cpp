// The widget toolkit: layout of anchor boxes and free widgets at two screen
// sizes, drawing order, inactive widgets, pointer dispatch to buttons, image
// fill and labels in the draw list. Text uses the built-in face so every number
// holds on any machine.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/core/InputSnapshot.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

// Checks rectangles, draw items, clicks and key focus of a UI tree against numbers worked out by
// hand. The fixture builds one scene with a UIRoot and a stretched "Screen" object, and the tests
// hang widgets below it. From there a test lays the tree out or builds a draw list for a given
// size, or feeds input snapshots to the root, one per frame, and then reads rectangles, quads,
// click counters or the focused button. Rectangles come from the latest layout, so a test has to
// lay out again before it trusts them. Pixel coordinates start at the bottom left and y grows
// upwards.
void ExpectRect(const ScreenRect& r, float x0, float y0, float x1, float y1, const std::string& what) {
    constexpr float eps = 1e-3f;
    EXPECT_NEAR(r.x0, x0, eps) << what;
    EXPECT_NEAR(r.y0, y0, eps) << what;
    EXPECT_NEAR(r.x1, x1, eps) << what;
    EXPECT_NEAR(r.y1, y1, eps) << what;
}

// The rectangle is x, y, width, height in texture pixels: {32, 16, 64, 32} in a 128 x 64 texture
// covers u 32/128 = 0.25 to 96/128 = 0.75 and v 16/64 = 0.25 to 48/64 = 0.75. A new texture is
// made on each call, so two sprites made here do not share one.
SpritePtr MakeSprite(int w, int h, PixelRect rect) {
    return std::make_shared<Sprite>(std::make_shared<Texture>(w, h), rect, Vec2{0.5f, 0.5f}, 100.0f);
}

// Gives each test its own scene, root and full-size screen object, plus short ways to build
// widgets and play input. GoogleTest constructs a fresh fixture per test, so nothing in these
// members carries over; the default font library is shared state outside them.
class UiTest : public ::testing::Test {
protected:
    // The size used by the input helpers and CenterOf. At 1280 x 720 the root's scale is 2/3, so a
    // 30 unit font becomes 20 pixels.
    static constexpr int W = 1280;
    static constexpr int H = 720;

    // The default library is replaced first, so labels created later are measured with the
    // built-in face and not with whatever an earlier test or the machine provides. The screen is
    // stretched over the root, which lets tests give anchors as plain fractions of the window.
    void SetUp() override {
        FontLibrary::SetDefault(FontLibrary::BuiltIn());
        rootObject = scene.CreateObject("UIRoot");
        root = rootObject->AddBehaviour<UIRoot>();
        screen = scene.CreateObject("Screen", rootObject);
        Widget::Of(*screen).Stretch();
    }

    // Anchors are fractions of the parent's rectangle, (0,0) being its bottom left corner and
    // (1,1) its top right. The rectangle itself exists in pixels only after a layout.
    SceneObject* MakeWidget(const std::string& name, SceneObject* parent, Vec2 min, Vec2 max) {
        SceneObject* o = scene.CreateObject(name, parent);
        Widget::Of(*o).SetAnchors(min, max);
        return o;
    }
    // Leaves the image's other settings at their defaults. A new image is a hit target, so a test
    // that wants presses to pass through must clear hitTarget itself.
    Image* MakeImage(const std::string& name, SceneObject* parent, Vec2 min, Vec2 max) {
        return MakeWidget(name, parent, min, max)->AddBehaviour<Image>();
    }
    // The label fills its parent until a test narrows its anchors. With hitTarget false a press
    // passes through the text to the graphic behind it; with true the text itself is what the
    // press hits.
    Text* MakeLabel(SceneObject* parent, const std::string& content, bool hitTarget) {
        SceneObject* o = MakeWidget("Text", parent, {0, 0}, {1, 1});
        Text* t = o->AddBehaviour<Text>();
        t->text = content;
        t->fontSize = 30;
        t->alignment = TextAnchor::MiddleCenter;
        t->hitTarget = hitTarget;
        return t;
    }
    // A button as the screens build them: image + button, with a label child.
    Button* MakeButton(const std::string& name, SceneObject* parent, Vec2 min, Vec2 max, bool labelHit = false) {
        // The image is what makes the button reachable: a press lands on a graphic and is then
        // credited to the button. With the image disabled and a label that is no hit target,
        // presses go to whatever lies beneath.
        SceneObject* o = MakeWidget(name, parent, min, max);
        o->AddBehaviour<Image>()->type = ImageType::Sliced;
        Button* b = o->AddBehaviour<Button>();
        MakeLabel(o, name, labelHit);
        return b;
    }
    // Counts the clicks of a button.
    int& Counter(Button* b) {
        // The counter is a heap allocation of its own because the callback and the caller both
        // keep its address. A plain vector of int would move its elements when it grows, and the
        // second counter could leave the first one's callback writing to freed memory.
        counters.push_back(std::make_unique<int>(0));
        int* c = counters.back().get();
        b->onClick.Add([c] { ++*c; });
        return *c;
    }

    // `down` and `up` mark the frame in which the button changes, `held` is its state during the
    // frame. Tests combine them freely, for example down and up without held for a click that fits
    // in one frame.
    static InputSnapshot Mouse(bool down, bool held, bool up, Vec2 p) {
        InputSnapshot in;
        in.mouseDown = down;
        in.mouseHeld = held;
        in.mouseUp = up;
        in.mousePosition = p;
        in.mousePresent = true;
        in.screenWidth = W;
        in.screenHeight = H;
        return in;
    }
    // Holds a single touch; a test pushes more into `touches` for several fingers in one frame.
    // The id ties the phases of one finger together across frames, so it must stay the same from
    // Began to Ended.
    static InputSnapshot Finger(int id, TouchPhase phase, Vec2 p) {
        InputSnapshot in;
        in.touches.push_back({id, phase, p});
        in.screenWidth = W;
        in.screenHeight = H;
        return in;
    }
    // Press, Hold and Release each stand for one frame handed straight to the root, without
    // stepping the scene. A drag is therefore written as Press, then a Hold at every point the
    // pointer visits, then Release.
    void Press(Vec2 p) { root->ProcessInput(Mouse(true, true, false, p)); }
    void Hold(Vec2 p) { root->ProcessInput(Mouse(false, true, false, p)); }
    void Release(Vec2 p) { root->ProcessInput(Mouse(false, false, true, p)); }
    // Takes two frames: the press is taken in the first and the click is decided in the second, at
    // the same point.
    void Click(Vec2 p) {
        Press(p);
        Release(p);
    }
    // Lays out first, since the rectangle would otherwise be the one from an earlier layout or
    // none at all. This leaves the root laid out at W x H, which matters to a test that was
    // working at another size.
    Vec2 CenterOf(SceneObject* o) {
        root->Layout(W, H);
        return Widget::Of(*o).Rect().Center();
    }
    // Names come in drawing order, back to front. There is one entry per draw item and not per
    // object, so an object with both an image and a text appears twice.
    std::vector<std::string> DrawnNames() {
        std::vector<std::string> names;
        const UIDrawList list = root->BuildDrawList(W, H);
        for (const UIDrawItem& item : list.Items()) names.push_back(item.object->Name());
        return names;
    }

    Scene scene;
    // Plain pointers to things living in `scene`. They are set in SetUp because the root has to
    // exist before the screen can be made its child.
    SceneObject* rootObject = nullptr;
    UIRoot* root = nullptr;
    SceneObject* screen = nullptr;
    // Keeps the click counts alive for the whole test, even after the button that counted into
    // them has been destroyed.
    std::vector<std::unique_ptr<int>> counters;
};

}  // namespace

// ---------------------------------------------------------------- units and layout

TEST(UIRootScale, DesignedAt1920By1080AndNeverSmallerInEitherDirection) {
    struct Case {
        int w, h;
        float scale;
    };
    // The expected scale is the smaller of width / 1920 and height / 1080. For 2400 x 1080 that is
    // min(1.25, 1) = 1, and for 1024 x 768 it is min(0.533, 0.711) = 0.533. A size of zero counts
    // as one pixel, which gives 1/1920.
    const Case cases[] = {
        {1920, 1080, 1.0f}, {1280, 720, 2.0f / 3.0f}, {2400, 1080, 1.0f}, {3840, 2160, 2.0f},
        {1024, 768, 1024.0f / 1920.0f},  // a 4:3 tablet follows the width
        {0, 0, 1.0f / 1920.0f},          // a minimised window must not divide by zero
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(UIRoot::ScaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// Works through nested boxes at two window shapes. The panel's left edge is 0.02 * 1280 = 25.6 and
// its width 0.32 * 1280 = 409.6, so the fill inside it starts at 25.6 + 0.03 * 409.6 = 37.888. A
// child is thus measured against its parent's pixels and not the window's.
TEST_F(UiTest, AnchorBoxesStretchWithTheScreenOnEachAxis) {
    // The HUD's health panel and its fill, and a draft card on a stretched panel.
    SceneObject* panel = MakeWidget("Panel", screen, {0.02f, 0.90f}, {0.34f, 0.965f});
    SceneObject* fill = MakeWidget("Fill", panel, {0.03f, 0.18f}, {0.97f, 0.82f});
    SceneObject* label = MakeWidget("Text", panel, {0, 0}, {1, 1});
    SceneObject* draft = MakeWidget("DraftPanel", screen, {0, 0}, {1, 1});
    // The third of three cards set 0.315 apart: its box runs from 0.06 + 0.63 = 0.69 to 0.355 +
    // 0.63 = 0.985 of the width, or 883.2 to 1260.8 at 1280.
    SceneObject* card = MakeWidget("DraftCard2", draft, {0.06f + 0.315f * 2, 0.18f}, {0.355f + 0.315f * 2, 0.72f});

    root->Layout(1280, 720);
    ExpectRect(Widget::Of(*screen).Rect(), 0, 0, 1280, 720, "screen root");
    ExpectRect(Widget::Of(*panel).Rect(), 25.6f, 648, 435.2f, 694.8f, "panel 720p");
    ExpectRect(Widget::Of(*fill).Rect(), 37.888f, 656.424f, 422.912f, 686.376f, "fill 720p");
    ExpectRect(Widget::Of(*label).Rect(), 25.6f, 648, 435.2f, 694.8f, "stretched label 720p");
    ExpectRect(Widget::Of(*card).Rect(), 883.2f, 129.6f, 1260.8f, 518.4f, "card 720p");

    // From 1280 x 720 to 2400 x 1080 the width grows by 1.875 and the height by 1.5. The panel
    // goes from 409.6 x 46.8 to 768 x 70.2, so the axes stretch separately and the uniform UI
    // scale plays no part in anchor boxes.
    root->Layout(2400, 1080);
    ExpectRect(Widget::Of(*panel).Rect(), 48, 972, 816, 1042.2f, "panel phone");
    ExpectRect(Widget::Of(*fill).Rect(), 71.04f, 984.636f, 792.96f, 1029.564f, "fill phone");
    ExpectRect(Widget::Of(*card).Rect(), 1656, 194.4f, 2364, 777.6f, "card phone");
    // The scale is still carried down to nested widgets. It is 1 here because the height, 1080, is
    // the tighter side.
    EXPECT_FLOAT_EQ(Widget::Of(*fill).LayoutScale(), 1.0f);
}

// A phone's notch and rounded corners: the root's rectangle is the screen less
// the insets, everything below it is laid out inside, at the scale of what is
// left; insets that make no sense count as none.
TEST_F(UiTest, TheSafeAreaInsetsTheRootAndEverythingBelowIt) {
    SceneObject* panel = MakeWidget("Panel", screen, {0.02f, 0.90f}, {0.34f, 0.965f});
    SceneObject* card = MakeWidget("DraftCard2", screen, {0.06f + 0.315f * 2, 0.18f}, {0.355f + 0.315f * 2, 0.72f});
    // Leaves 2532 - 132 - 100 = 2300 by 1170 - 63 = 1107 pixels. The bottom inset raises y0, since
    // y grows upwards, and a top inset would lower y1.
    root->safeArea = {132.0f, 100.0f, 0.0f, 63.0f};  // left, right, top, bottom
    root->Layout(2532, 1170);
    ExpectRect(root->Bounds(), 132, 63, 2432, 1170, "root inside the insets");
    ExpectRect(Widget::Of(*screen).Rect(), 132, 63, 2432, 1170, "stretched screen");
    const ScreenRect c = Widget::Of(*card).Rect();
    EXPECT_LE(c.x1, 2432.0f) << "the right card clears the right inset";
    // The card's right edge is 0.985 of the 2300 pixels that are left, moved over by the left
    // inset: 2397.5.
    EXPECT_FLOAT_EQ(c.x1, 132.0f + 0.985f * 2300.0f);
    EXPECT_GE(Widget::Of(*panel).Rect().x0, 132.0f) << "the health panel clears the left inset";
    // The scale comes from 2300 x 1107 and not from the full screen: min(2300 / 1920, 1107 / 1080)
    // = 1.025.
    EXPECT_FLOAT_EQ(root->Scale(), UIRoot::ScaleFor(2300, 1107));
    // A backdrop reaches on to the screen's edges where it meets the safe
    // area; what sits on it stays inside.
    SceneObject* backdrop = MakeWidget("DraftPanel", screen, {0, 0}, {1, 1});
    // The flag widens only the widget's own rectangle, and only on edges that coincide with the
    // safe area's. Its children are still measured against the rectangle before widening.
    Widget::Of(*backdrop).bleeds = true;
    SceneObject* onIt = MakeWidget("Card", backdrop, {0.5f, 0}, {1, 1});
    SceneObject* inner = MakeWidget("Inner", screen, {0.25f, 0.25f}, {0.75f, 0.75f});
    Widget::Of(*inner).bleeds = true;
    root->Layout(2532, 1170);
    ExpectRect(Widget::Of(*backdrop).Rect(), 0, 0, 2532, 1170, "the backdrop fills the screen");
    // Half of the safe width from its left edge: 132 + 0.5 * 2300 = 1282. Measured against the
    // widened backdrop it would start at 1266 and run under the right inset.
    ExpectRect(Widget::Of(*onIt).Rect(), 1282, 63, 2432, 1170, "its card stays in the safe area");
    // Its edges lie inside the safe area, from 132 + 0.25 * 2300 = 707 to 1857 across, so the flag
    // changes nothing.
    ExpectRect(Widget::Of(*inner).Rect(), 707, 339.75f, 1857, 893.25f, "away from the edges nothing bleeds");

    struct Case {
        ScreenInsets insets;
        const char* what;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Insets are dropped as a set: in the first case a single negative value is enough. The two
    // large cases are harmless one by one, but 700 + 700 exceeds 1280 and 400 + 400 exceeds 720,
    // which would turn the rectangle inside out.
    const Case none[] = {
        {{-40.0f, 0.0f, 0.0f, 0.0f}, "negative"},
        {{nan, nan, nan, nan}, "not a number"},
        {{700.0f, 700.0f, 0.0f, 0.0f}, "more than the width"},
        {{0.0f, 0.0f, 400.0f, 400.0f}, "more than the height"},
    };
    for (const Case& n : none) {
        root->safeArea = n.insets;
        root->Layout(1280, 720);
        ExpectRect(root->Bounds(), 0, 0, 1280, 720, n.what);
    }
    // Shows that a layout keeps nothing of earlier insets: the card is back at the numbers of the
    // plain 720p layout.
    root->safeArea = {};
    root->Layout(1280, 720);
    ExpectRect(Widget::Of(*card).Rect(), 883.2f, 129.6f, 1260.8f, 518.4f, "no insets: as designed");
}

// An object without a Widget hands its children the rectangle it was given. Here the panel covers
// 640 to 1280 by 360 to 720, and the inner box takes the left half of that as if the group were
// not there.
TEST_F(UiTest, ObjectsWithoutAWidgetPassTheirParentsRectangleOn) {
    SceneObject* panel = MakeWidget("Panel", screen, {0.5f, 0.5f}, {1, 1});
    // Widget::Of must not be called on this object. The next test shows that it yields a 100 x 100
    // box for an object made this way, and then the inner widget would be laid out in that small
    // box.
    SceneObject* group = scene.CreateObject("Group", panel);  // no Widget
    SceneObject* inner = MakeWidget("Inner", group, {0, 0}, {0.5f, 1});
    root->Layout(W, H);
    ExpectRect(Widget::Of(*inner).Rect(), 640, 360, 960, 720, "through a plain object");
}

TEST_F(UiTest, NewWidgetsAndWidgetsPlacedBySizeAndScreenCentre) {
    SceneObject* plain = scene.CreateObject("Plain", screen);
    Widget& w = Widget::Of(*plain);
    root->Layout(1920, 1080);
    // At 1920 x 1080 one unit is one pixel, so the box reaches 50 pixels to each side of (960,
    // 540).
    ExpectRect(w.Rect(), 910, 490, 1010, 590, "default: 100 x 100 units, centred");

    // The joystick's base: 140 x 140 units centred on a screen pixel, whatever
    // its parent's rectangle.
    SceneObject* stick = MakeWidget("Joystick", screen, {0.5f, 0.5f}, {1, 1});
    SceneObject* base = scene.CreateObject("JoystickBase", stick);
    Widget& bw = Widget::Of(*base);
    bw.SetSize({140, 140});
    // The centre is given in screen pixels while the size stays in units, so only the size follows
    // the scale. The parent covers 640 to 1280 across, which the centre at x = 300 lies well
    // outside of.
    bw.SetScreenCenter({300, 200});
    root->Layout(1280, 720);
    // Half of 140 units at the 720p scale of 2/3, about 46.67 pixels. On the phone the scale is 1
    // and the half size is the full 70 pixels, round the same centre.
    const float half = 70.0f * 2.0f / 3.0f;
    ExpectRect(bw.Rect(), 300 - half, 200 - half, 300 + half, 200 + half, "base at 720p");
    root->Layout(2400, 1080);
    ExpectRect(bw.Rect(), 230, 130, 370, 270, "base on the phone");

    // Setting anchors must clear the pinned centre, or the widget would stay where it was pinned.
    // The box then fills its parent, the top right quarter of 2400 x 1080.
    bw.SetAnchors({0, 0}, {1, 1});
    root->Layout(2400, 1080);
    EXPECT_FALSE(bw.ScreenCenter().has_value());
    ExpectRect(bw.Rect(), 1200, 540, 2400, 1080, "anchors release the pinned centre");
}

// ---------------------------------------------------------------- drawing order

TEST_F(UiTest, ChildrenDrawOverParentsAndLaterSiblingsOverEarlier) {
    SceneObject* a = &MakeImage("A", screen, {0, 0}, {0.5f, 0.5f})->Object();
    // B is created before A's children, yet drawn after them: order follows the tree.
    SceneObject* b = &MakeImage("B", screen, {0.4f, 0.4f}, {1, 1})->Object();
    MakeImage("A1", a, {0, 0}, {1, 1});
    SceneObject* a2 = MakeWidget("A2", a, {0, 0}, {1, 1});
    a2->AddBehaviour<Image>();
    a2->AddBehaviour<Text>()->text = "x";  // an object's graphics draw in attach order
    MakeImage("B1", b, {0, 0}, {1, 1});
    // The tree is walked depth first, a parent before its children and siblings in the order they
    // were added. A2 is there twice because it carries two graphics.
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"A", "A1", "A2", "A2", "B", "B1"}));
    const UIDrawList list = root->BuildDrawList(W, H);
    EXPECT_EQ(list.Items()[2].kind, UIDrawKind::Image);
    EXPECT_EQ(list.Items()[3].kind, UIDrawKind::Text);
}

TEST_F(UiTest, InactiveWidgetsAndTheirChildrenAreNeitherDrawnNorPressed) {
    // Lies behind everything and covers the whole window, so any press that misses the panel has
    // something to hit.
    Image* back = MakeImage("Back", screen, {0, 0}, {1, 1});
    back->hitTarget = true;
    SceneObject* panel = &MakeImage("Panel", screen, {0, 0}, {0.5f, 0.5f})->Object();
    Button* button = MakeButton("Button", panel, {0.1f, 0.1f}, {0.9f, 0.9f});
    int& clicks = Counter(button);
    // Taken while the panel is still active, so that the same point can be tried in each state
    // that follows.
    const Vec2 p = CenterOf(&button->Object());

    panel->SetActive(false);
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"Back"}));
    // HitTest takes no window size and works on the latest layout, hence the explicit call before
    // it.
    root->Layout(W, H);
    EXPECT_EQ(root->HitTest(p), back) << "the press falls through to what is beneath";
    Click(p);
    EXPECT_EQ(clicks, 0);

    // The same click that did nothing a moment ago now counts, so the earlier zero was due to the
    // inactive parent and not to a wrong point.
    panel->SetActive(true);
    Click(p);
    EXPECT_EQ(clicks, 1);

    // A disabled graphic is skipped the same way; the button keeps its label's
    // object but loses its image, so a press on it now reaches the panel.
    button->Object().GetBehaviour<Image>()->enabled = false;
    // Disabling the image takes out that one graphic only. The object is still active, so its
    // label child is drawn as before.
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"Back", "Panel", "Text"}));
    root->Layout(W, H);
    EXPECT_EQ(root->HitTest(p), panel->GetBehaviour<Image>());
}

// ---------------------------------------------------------------- pointer dispatch

TEST_F(UiTest, APressOnAButtonsLabelClicksTheButton) {
    // Runs the same click along both routes. With a plain label the press goes through the text to
    // the button's image; with a hit label it lands on the text, and the button has to be found
    // from the child upwards.
    for (bool labelHit : {false, true}) {
        Button* button = MakeButton(labelHit ? "HitLabel" : "PlainLabel", screen, {0.34f, 0.26f}, {0.66f, 0.42f}, labelHit);
        int& clicks = Counter(button);
        SceneObject* label = button->Object().FindChild("Text");
        ASSERT_NE(label, nullptr);
        Click(CenterOf(label));
        EXPECT_EQ(clicks, 1) << "label hit target " << labelHit;
        // Both rounds use the same box, so the first button is taken away before the second is put
        // in its place.
        button->Object().SetActive(false);
    }
}

// The press picks the button, and the release clicks it only if the pointer is over that same
// button at that moment. What happens in between does not matter, as the case of leaving and
// coming back shows.
TEST_F(UiTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    Button* play = MakeButton("Play", screen, {0.1f, 0.1f}, {0.3f, 0.3f});
    Button* other = MakeButton("Other", screen, {0.6f, 0.1f}, {0.8f, 0.3f});
    int& playClicks = Counter(play);
    int& otherClicks = Counter(other);
    const Vec2 onPlay = CenterOf(&play->Object());
    const Vec2 onOther = CenterOf(&other->Object());
    // Above both buttons, which end at 0.3 * 720 = 216, so it hits nothing.
    const Vec2 nowhere{640, 600};

    Press(onPlay);
    Hold(nowhere);
    Release(nowhere);
    EXPECT_EQ(playClicks, 0) << "left the button before release";

    Press(onPlay);
    Release(onOther);
    // The sum covers both ways of going wrong: a click for the button that was pressed and one for
    // the button under the release.
    EXPECT_EQ(playClicks + otherClicks, 0) << "released over another button";

    Press(nowhere);
    Release(onPlay);
    EXPECT_EQ(playClicks, 0) << "pressed elsewhere";

    Press(onPlay);
    Hold(nowhere);
    Hold(onPlay);
    Release(onPlay);
    EXPECT_EQ(playClicks, 1) << "left and came back before release";

    // Down and up arrive in one snapshot, so the press has to be handled before the release. The
    // other way round the release would find nothing pressed and the click would be lost.
    root->ProcessInput(Mouse(true, false, true, onOther));
    EXPECT_EQ(otherClicks, 1) << "down and up within one frame";

    // A host that reports the end of a hold only by the button no longer held.
    Press(onOther);
    // Neither edge is set and the button is not held, so the release must be inferred from the
    // missing hold. The total becomes 2 because the single-frame click above already counted once.
    root->ProcessInput(Mouse(false, false, false, onOther));
    EXPECT_EQ(otherClicks, 2);
}

TEST_F(UiTest, TheTopmostHitTargetTakesThePress) {
    Button* under = MakeButton("Under", screen, {0.1f, 0.1f}, {0.5f, 0.5f});
    Button* over = MakeButton("Over", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    int& underClicks = Counter(under);
    int& overClicks = Counter(over);
    root->Layout(W, H);
    // At (512, 288), inside both boxes: the lower button spans 128 to 640 by 72 to 360, the upper
    // one 384 to 896 by 216 to 504. The later click at (256, 144) is inside the lower one only.
    const Vec2 overlap{0.4f * W, 0.4f * H};
    Click(overlap);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    Click({0.2f * W, 0.2f * H});
    EXPECT_EQ(underClicks, 1);

    // A button inside a button: the inner one is drawn on top and wins.
    Button* inner = MakeButton("Inner", &under->Object(), {0.0f, 0.0f}, {0.3f, 0.3f});
    int& innerClicks = Counter(inner);
    Click(CenterOf(&inner->Object()));
    EXPECT_EQ(innerClicks, 1);
    // Still 1 from the click before: the press is not passed on from the inner button to the
    // button around it.
    EXPECT_EQ(underClicks, 1);
}

// Whether an image blocks depends on its flag and not on being drawn on top. The disc and the end
// panel both cover the button, and only the panel stops the press.
TEST_F(UiTest, ImagesWithoutTheHitTargetFlagDoNotSwallowPresses) {
    Button* button = MakeButton("Play", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    int& clicks = Counter(button);
    // The joystick's discs lie over the screen but never take clicks.
    Image* disc = MakeImage("JoystickBase", screen, {0.2f, 0.2f}, {0.8f, 0.8f});
    disc->hitTarget = false;
    const Vec2 p = CenterOf(&button->Object());
    Click(p);
    EXPECT_EQ(clicks, 1);

    // The end panel's image is a hit target: it keeps presses from what it covers.
    Image* endPanel = MakeImage("EndPanel", screen, {0.16f, 0.18f}, {0.84f, 0.82f});
    Click(p);
    EXPECT_EQ(clicks, 1);
    root->Layout(W, H);
    EXPECT_EQ(root->HitTest(p), endPanel);
    // ButtonAt looks at the topmost hit target alone. It does not search on through the panel for
    // the button underneath, so it answers with null.
    EXPECT_EQ(root->ButtonAt(p), nullptr);
}

TEST_F(UiTest, ClickCallbacksRunInTheOrderTheyWereAdded) {
    Button* button = MakeButton("Play", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    std::vector<int> calls;
    // `i` is captured by value so that each callback keeps its own number, while `calls` is shared
    // by reference.
    for (int i = 1; i <= 3; ++i) button->onClick.Add([&calls, i] { calls.push_back(i); });
    Click(CenterOf(&button->Object()));
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));

    // A button with no callback is still pressable: it takes the press, nothing happens.
    Button* silent = MakeButton("Silent", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    Click(CenterOf(&silent->Object()));
    EXPECT_EQ(calls.size(), 3u);
    root->Layout(W, H);
    EXPECT_EQ(root->ButtonAt(CenterOf(&silent->Object())), silent);

    // Turning interaction off stops the click but not the hit: the button still takes the press.
    // To let presses reach what lies below, the object has to be made inactive.
    silent->interactable = false;
    int& silentClicks = Counter(silent);
    Click(CenterOf(&silent->Object()));
    EXPECT_EQ(silentClicks, 0);
    EXPECT_EQ(calls.size(), 3u) << "a non-interactable button still covers the one below";
}

TEST_F(UiTest, FingersPressButtonsIndependently) {
    Button* left = MakeButton("Left", screen, {0.0f, 0.0f}, {0.4f, 0.4f});
    Button* right = MakeButton("Right", screen, {0.6f, 0.0f}, {1.0f, 0.4f});
    int& leftClicks = Counter(left);
    int& rightClicks = Counter(right);
    const Vec2 l = CenterOf(&left->Object());
    const Vec2 r = CenterOf(&right->Object());

    // Both fingers begin in the same snapshot and must each be remembered with the button they
    // pressed. Tracking a single press would lose one of them.
    InputSnapshot both = Finger(0, TouchPhase::Began, l);
    both.touches.push_back({1, TouchPhase::Began, r});
    root->ProcessInput(both);
    InputSnapshot ends = Finger(0, TouchPhase::Ended, l);
    ends.touches.push_back({1, TouchPhase::Canceled, r});
    root->ProcessInput(ends);
    EXPECT_EQ(leftClicks, 1);
    EXPECT_EQ(rightClicks, 0) << "a cancelled touch does not click";

    // Same rule as for the mouse: the finger began on the right button and ended on the left, so
    // neither clicks and the sum stays at the 1 from before.
    root->ProcessInput(Finger(3, TouchPhase::Began, r));
    root->ProcessInput(Finger(3, TouchPhase::Moved, l));
    root->ProcessInput(Finger(3, TouchPhase::Ended, l));
    EXPECT_EQ(leftClicks + rightClicks, 1) << "slid from one button to the other";
}

TEST_F(UiTest, AButtonHiddenOrDestroyedBeforeReleaseDoesNotClick) {
    Button* button = MakeButton("Play", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    int& clicks = Counter(button);
    const Vec2 p = CenterOf(&button->Object());
    Press(p);
    button->Object().SetActive(false);
    Release(p);
    // Active again only after the release. The press is given up for good and is not delivered
    // late when the button returns.
    button->Object().SetActive(true);
    EXPECT_EQ(clicks, 0);

    Press(p);
    // The object goes away during the next scene step, so after that step `button` must not be
    // used. `clicks` lives in the fixture and can still be read.
    button->Object().Destroy();
    root->handleInput = false;  // this frame only ends the object; the release comes after
    scene.Step(1.0f / 60.0f);
    Release(p);
    EXPECT_EQ(clicks, 0);
}

// Other tests call ProcessInput by hand; this one goes through the scene, which hands its current
// input to the root on each step. The snapshot has to be set before the step that should see it.
TEST_F(UiTest, TheRootDispatchesTheScenesInputInItsFrameStep) {
    Button* button = MakeButton("Play", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    int& clicks = Counter(button);
    const Vec2 p = CenterOf(&button->Object());
    scene.SetInput(Mouse(true, true, false, p));
    scene.Step(1.0f / 60.0f);
    EXPECT_TRUE(button->IsPressed());
    scene.SetInput(Mouse(false, false, true, p));
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);

    // The snapshot that follows is a complete click in one frame, as an earlier test shows. That
    // the count stays at 1 is therefore due to this switch.
    root->handleInput = false;
    scene.SetInput(Mouse(true, false, true, p));
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APressedButtonLooksPressedOnlyWhileThePointerIsOnIt) {
    Button* button = MakeButton("Play", screen, {0.3f, 0.3f}, {0.7f, 0.7f});
    Image* image = button->Object().GetBehaviour<Image>();
    image->color = {0.5f, 1.0f, 0.5f, 1.0f};
    const Vec2 p = CenterOf(&button->Object());
    // Looks the image up in a newly built draw list, since the tint is applied when the list is
    // built. Transparent black comes back if the image is not drawn at all, which would fail the
    // comparisons.
    auto drawnColor = [&] {
        const UIDrawList list = root->BuildDrawList(W, H);
        for (const UIDrawItem& item : list.Items())
            if (item.image == image) return item.color;
        return Rgba::Clear();
    };
    EXPECT_EQ(drawnColor(), image->color);
    Press(p);
    // The tint multiplies the colour in the draw item and leaves `image->color` as it was, so the
    // tints cannot pile up from frame to frame.
    EXPECT_EQ(drawnColor(), image->color * Button::PressedTint);
    // The button is still held but the pointer is off the box, so the pressed look goes away.
    // Whether a click follows is decided only at release.
    Hold({5, 5});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(drawnColor(), image->color);
    Release({5, 5});
    // The release above ended the press, so this frame is plain hovering. It must show the hover
    // tint and not the pressed one.
    root->ProcessInput(Mouse(false, false, false, p));  // hovering, no button held
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(drawnColor(), image->color * Button::HoverTint);
}

// ---------------------------------------------------------------- images

TEST_F(UiTest, FilledImagesDrawTheLeftPartOfRectangleAndSprite) {
    // Covers 320 to 960 by 360 to 540 pixels, 640 wide.
    Image* fill = MakeImage("Fill", screen, {0.25f, 0.5f}, {0.75f, 0.75f});
    // Sprite: the middle half of a 128 x 64 texture, so UVs run 0.25 .. 0.75.
    fill->sprite = MakeSprite(128, 64, {32, 16, 64, 32});
    struct Case {
        ImageType type;
        float amount;
        int quads;
        float x1;
        float u1;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Filling cuts rectangle and sprite at the same fraction: at 0.25 the right edge is 320 + 0.25
    // * 640 = 480 and u ends at 0.25 + 0.25 * 0.5 = 0.375, so the picture is cropped and not
    // squeezed. Amounts above 1 count as 1; zero, negative ones and NaN give no quad.
    const Case cases[] = {
        {ImageType::Filled, 0.25f, 1, 320 + 160, 0.375f},
        {ImageType::Filled, 1.0f, 1, 960, 0.75f},
        {ImageType::Filled, 1.5f, 1, 960, 0.75f},
        {ImageType::Filled, 0.0f, 0, 0, 0},
        {ImageType::Filled, -1.0f, 0, 0, 0},
        {ImageType::Filled, nan, 0, 0, 0},
        {ImageType::Simple, 0.25f, 1, 960, 0.75f},  // the fraction matters only when filled
        {ImageType::Sliced, 0.25f, 1, 960, 0.75f},  // no border: drawn like a simple image
    };
    for (const Case& c : cases) {
        fill->type = c.type;
        fill->fillAmount = c.amount;
        const UIDrawList list = root->BuildDrawList(W, H);
        // The image keeps its draw item even when nothing is filled. Only the number of quads
        // falls to zero.
        ASSERT_EQ(list.Items().size(), 1u);
        const auto quads = list.QuadsOf(list.Items()[0]);
        ASSERT_EQ(quads.size(), static_cast<std::size_t>(c.quads)) << c.amount;
        // There is no first quad to look at, and indexing an empty range would be undefined.
        if (c.quads == 0) continue;
        EXPECT_FLOAT_EQ(quads[0].x0, 320.0f);
        EXPECT_FLOAT_EQ(quads[0].x1, c.x1) << c.amount;
        EXPECT_FLOAT_EQ(quads[0].y0, 360.0f);
        EXPECT_FLOAT_EQ(quads[0].y1, 540.0f);
        EXPECT_FLOAT_EQ(quads[0].u0, 0.25f);
        EXPECT_FLOAT_EQ(quads[0].u1, c.u1) << c.amount;
        EXPECT_FLOAT_EQ(quads[0].v0, 0.25f);
        EXPECT_FLOAT_EQ(quads[0].v1, 0.75f);
        EXPECT_EQ(quads[0].texture, fill->sprite->TexturePtr());
    }
}

TEST_F(UiTest, ImagesWithoutASpriteArePlainAndDestroyedSpritesDrawNothing) {
    Image* image = MakeImage("Panel", screen, {0, 0}, {1, 1});
    image->color = {0.1f, 0.16f, 0.1f, 0.72f};
    UIDrawList list = root->BuildDrawList(W, H);
    ASSERT_EQ(list.Quads().size(), 1u);
    // A null texture in a quad means a plain area in the item's colour.
    EXPECT_EQ(list.Quads()[0].texture, nullptr);
    EXPECT_EQ(list.Items()[0].color, image->color);

    image->sprite = MakeSprite(16, 16, {0, 0, 16, 16});
    // Unlike an image that was given no sprite, this one still points to a sprite that has been
    // destroyed. It must not fall back to a plain coloured box, so the whole item disappears.
    image->sprite->Destroy();
    list = root->BuildDrawList(W, H);
    EXPECT_TRUE(list.Items().empty());
}

// ---------------------------------------------------------------- labels

TEST_F(UiTest, LabelsAreLaidOutInTheirRectangleAtTheRootsScale) {
    SceneObject* panel = MakeWidget("Panel", screen, {0.16f, 0.18f}, {0.84f, 0.82f});
    Text* title = MakeLabel(panel, "Tobble got mulched...", false);
    title->color = {0.2f, 0.2f, 0.2f, 1.0f};
    // Replaces the full-size anchors from MakeLabel with a strip near the top of the panel. The
    // panel has no graphic of its own, so the list holds the label alone.
    Widget::Of(title->Object()).SetAnchors({0.05f, 0.72f}, {0.95f, 0.92f});

    const UIDrawList list = root->BuildDrawList(W, H);
    ASSERT_EQ(list.Items().size(), 1u);
    const UIDrawItem& item = list.Items()[0];
    EXPECT_EQ(item.kind, UIDrawKind::Text);
    EXPECT_EQ(item.text, title);
    EXPECT_EQ(item.color, title->color);
    // Size 30 at 2/3 is 20 px: the built-in face's line is 22 px.
    EXPECT_EQ(title->PixelSize(list.Scale()), 20);
    EXPECT_FLOAT_EQ(title->LastLayout().metrics.LineHeight(), 22.0f);
    const auto quads = list.QuadsOf(item);
    // Six for "Tobble", three for "got", seven for "mulched" and three dots make 19.
    ASSERT_EQ(quads.size(), 19u);  // the letters and dots, not the spaces
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UIQuad& q : quads) {
        ASSERT_NE(q.texture, nullptr);
        // All glyphs come from the atlas's first page, so the label can be drawn with one texture.
        EXPECT_EQ(q.texture, FontLibrary::Default().Atlas().Pages()[0].get());
        minX = std::min(minX, q.x0);
        maxX = std::max(maxX, q.x1);
        minY = std::min(minY, q.y0);
        maxY = std::max(maxY, q.y1);
    }
    // Middle-centre: the ink sits around the rectangle's centre, inside it.
    const ScreenRect r = item.rect;
    // The check is on the ink, the outer edges of all the quads together. Ink does not fill a line
    // evenly, with its risers and blank margins, so the centre may be a few pixels off.
    EXPECT_NEAR((minX + maxX) * 0.5f, r.Center().x, 4.0f);
    EXPECT_NEAR((minY + maxY) * 0.5f, r.Center().y, 4.0f);
    EXPECT_GE(minX, r.x0);
    EXPECT_LE(maxX, r.x1);
}

TEST_F(UiTest, ALabelsLayoutIsReusedUntilSomethingChanges) {
    Text* label = MakeLabel(screen, "Coins: 0", false);
    Widget::Of(label->Object()).SetAnchors({0.66f, 0.90f}, {0.98f, 0.97f});
    label->alignment = TextAnchor::MiddleRight;
    const UIDrawList first = root->BuildDrawList(W, H);
    // Counted after the first build. If drawing the same text again changed the number, glyphs
    // would be added to the shared atlas for a label that had not changed.
    const std::size_t glyphs = FontLibrary::Default().Atlas().GlyphCount();
    const float lastX = first.Quads().back().x1;
    EXPECT_NEAR(lastX, first.Items()[0].rect.x1, 3.0f) << "middle-right hugs the right edge";

    const UIDrawList again = root->BuildDrawList(W, H);
    EXPECT_EQ(FontLibrary::Default().Atlas().GlyphCount(), glyphs);
    EXPECT_FLOAT_EQ(again.Quads().back().x1, lastX);

    label->text = "Coins: 12";
    const UIDrawList changed = root->BuildDrawList(W, H);
    // "Coins: 0" has seven visible glyphs and "Coins: 12" has eight. A stale layout would still
    // give seven.
    EXPECT_EQ(changed.Quads().size(), first.Quads().size() + 1);
    const UIDrawList bigger = root->BuildDrawList(2400, 1080);
    // The text is the same but the window is larger: at scale 1 the 30 units are 30 pixels, and
    // the line height goes from 22 to 33. A change of scale alone must therefore lead to a new
    // layout.
    EXPECT_EQ(label->PixelSize(bigger.Scale()), 30);
    EXPECT_FLOAT_EQ(label->LastLayout().metrics.LineHeight(), 33.0f);

    label->text.clear();
    const UIDrawList empty = root->BuildDrawList(W, H);
    ASSERT_EQ(empty.Items().size(), 1u);
    // The item stays in the list without quads, so code that walks the list has to cope with an
    // item that has nothing to draw.
    EXPECT_EQ(empty.Items()[0].quadCount, 0u) << "an empty label shows nothing";
}

TEST_F(UiTest, ScreensFindTheirWidgetsAgainByName) {
    SceneObject* panel = MakeWidget("DraftPanel", screen, {0, 0}, {1, 1});
    for (int i = 0; i < 3; ++i) {
        Button* card = MakeButton("DraftCard" + std::to_string(i), panel, {0.06f + 0.315f * i, 0.18f},
                                  {0.355f + 0.315f * i, 0.72f});
        // Changes the object's name only. The text still reads "DraftCard2" and so on, because
        // MakeButton used the button's name as the label's content.
        card->Object().FindChild("Text")->SetName("CardTitle");
    }
    SceneObject* card1 = panel->FindChild("DraftCard1");
    ASSERT_NE(card1, nullptr);
    SceneObject* title = card1->FindChild("CardTitle");
    ASSERT_NE(title, nullptr);
    Text* text = title->GetBehaviour<Text>();
    ASSERT_NE(text, nullptr);
    text->text = "Ice Seeds";
    // A name that does not exist gives null and not an error, so callers have to check before
    // going on.
    EXPECT_EQ(panel->FindChild("DraftCard3"), nullptr);
    // The third card keeps its text, which shows that the lookup above reached the title of its
    // own card although all three titles share one name.
    EXPECT_EQ(panel->FindChild("DraftCard2")->FindChild("CardTitle")->GetBehaviour<Text>()->text, "DraftCard2");
}

// ---------------------------------------------------------------- the game's screens

// The UI scale rule has to keep every label of the game inside its box: one
// line where the screen shows one, all four end-panel lines, at the desktop
// size and on a landscape phone, with DejaVu when installed and with the
// built-in face always.
TEST_F(UiTest, TheGamesLabelsFitTheirBoxesAtDesktopAndPhoneSizes) {
    // One label of a screen: the parent's box in the window, the label's box in that parent, the
    // text and style, and how many lines it should take.
    struct Label {
        const char* what;
        Vec2 parentMin, parentMax;  // (0,0)-(1,1) for labels on a full-screen root
        Vec2 min, max;
        const char* text;
        int size;
        bool bold;
        std::size_t lines;
    };
    const Vec2 full0{0, 0}, full1{1, 1};
    const Vec2 end0{0.16f, 0.18f}, end1{0.84f, 0.82f};
    const Vec2 card0{0.06f, 0.18f}, card1{0.355f, 0.72f};
    // Texts are long on purpose: 2147483647 is the largest value of a 32-bit signed integer, and
    // so the widest count of that type. The dash is written as its UTF-8 bytes and followed by a
    // space; a hex digit directly after it would be read as part of the escape.
    const Label labels[] = {
        {"title", full0, full1, {0.05f, 0.66f}, {0.95f, 0.88f}, "MOSSGLADE", 84, true, 1},
        {"tagline", full0, full1, {0.08f, 0.46f}, {0.92f, 0.64f},
         "Tobble the sprout knight defends the garden.\nMove to dodge \xE2\x80\x94 stand still to shoot!", 28, false, 2},
        {"play", full0, full1, {0.34f, 0.26f}, {0.66f, 0.42f}, "PLAY", 44, false, 1},
        {"record", full0, full1, {0.10f, 0.08f}, {0.90f, 0.20f}, "Best room: 10    Lifetime coins: 2147483647", 24,
         false, 1},
        {"health", {0.02f, 0.90f}, {0.34f, 0.965f}, full0, full1, "100 / 100", 24, false, 1},
        {"room", full0, full1, {0.36f, 0.90f}, {0.64f, 0.97f}, "Room 10 \xE2\x80\x94 BOSS!", 34, false, 1},
        {"coins", full0, full1, {0.66f, 0.90f}, {0.98f, 0.97f}, "Coins: 2147483647", 30, false, 1},
        {"end title", end0, end1, {0.05f, 0.72f}, {0.95f, 0.92f}, "Tobble got mulched...", 52, false, 1},
        {"end stats", end0, end1, {0.05f, 0.42f}, {0.95f, 0.70f},
         "Rooms cleared: 10\nCoins earned: 99999\nBest room ever: 10\nLifetime coins: 2147483647", 30, false, 4},
        {"play again", end0, end1, {0.10f, 0.08f}, {0.48f, 0.30f}, "Play Again", 32, false, 1},
        {"heading", full0, full1, {0.10f, 0.78f}, {0.90f, 0.92f}, "Room cleared! Pick a power-up", 40, false, 1},
        {"card title", card0, card1, {0.06f, 0.68f}, {0.94f, 0.95f}, "Orbiting Petals", 30, false, 1},
    };
    std::vector<std::shared_ptr<FontLibrary>> libraries = {FontLibrary::BuiltIn()};
    std::ostringstream quiet;
    // When no system font is found the library reports its fallback and is left out, since the
    // built-in face is in the list already. The stream takes the loader's messages away from the
    // test output.
    if (auto system = FontLibrary::FromSystem(quiet); !system->UsingFallback()) libraries.push_back(system);

    for (const auto& library : libraries) {
        for (const Label& l : labels) {
            SceneObject* parent = MakeWidget("Parent", screen, l.parentMin, l.parentMax);
            Text* t = MakeLabel(parent, l.text, false);
            Widget::Of(t->Object()).SetAnchors(l.min, l.max);
            t->fontSize = l.size;
            t->fontStyle = l.bold ? FontStyle::Bold : FontStyle::Normal;
            // Set on the label itself, so the default library from SetUp stays in place for
            // everything else.
            t->font = library;
            for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
                // The list is thrown away; building it is what lays the label out for this size,
                // and LastLayout is read right after.
                root->BuildDrawList(w, h);
                const TextLayout& layout = t->LastLayout();
                const std::string where = std::string(l.what) + " at " + std::to_string(w) + "x" +
                                          std::to_string(h) + " with " + library->Face(FontStyle::Normal).Describe();
                // The expected counts are those of the line breaks in the text itself, so one line
                // too many means that the text was too wide for its box and wrapped. The `drawn`
                // flags then show that no line was left out.
                EXPECT_EQ(layout.lines.size(), l.lines) << where;
                for (const TextLine& line : layout.lines) EXPECT_TRUE(line.drawn) << where;
            }
            // Hidden so that the labels already checked are not laid out again with each one that
            // follows.
            parent->SetActive(false);
        }
    }
}

// --- Keys and pads: focus groups ------------------------------------------------

namespace {

// The pointer to member picks the single flag to set, so one helper serves every key. The size is
// written out because the fixture's constants are protected and cannot be reached from a free
// function.
InputSnapshot Keys(bool NavigationPresses::*which) {
    InputSnapshot in;
    in.navigation.*which = true;
    in.screenWidth = 1280;
    in.screenHeight = 720;
    return in;
}

}  // namespace

TEST_F(UiTest, ArrowsMoveTheFocusToTheNearestButtonThatWayAndConfirmPressesIt) {
    // A column of two over a row of three, as a title screen over a draft.
    SceneObject* panel = MakeWidget("Panel", screen, {0, 0}, {1, 1});
    auto* group = panel->AddBehaviour<FocusGroup>();
    Button* top = MakeButton("Top", panel, {0.40f, 0.70f}, {0.60f, 0.80f});
    Button* mid = MakeButton("Mid", panel, {0.40f, 0.50f}, {0.60f, 0.60f});
    Button* left = MakeButton("Left", panel, {0.05f, 0.10f}, {0.30f, 0.30f});
    Button* centre = MakeButton("Centre", panel, {0.375f, 0.10f}, {0.625f, 0.30f});
    Button* right = MakeButton("Right", panel, {0.70f, 0.10f}, {0.95f, 0.30f});
    int& midClicks = Counter(mid);
    int& rightClicks = Counter(right);
    int& topClicks = Counter(top);
    root->Layout(W, H);
    // A group rules over the buttons below its object, and the root sends keys to the topmost
    // group.
    EXPECT_EQ(root->TopFocusGroup(), group);
    EXPECT_FALSE(root->FocusShows());
    EXPECT_EQ(root->FocusedButton(), top) << "the first button when no `first` is named";

    // The first key only shows the focus; nothing is pressed.
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_TRUE(root->FocusShows());
    EXPECT_EQ(topClicks, 0);

    struct Move {
        bool NavigationPresses::*key;
        Button* to;
    };
    // Each step starts where the last one ended. A key with no button in its direction, like left
    // on Left or up on Top, leaves the focus in place and does not wrap round. Up from Right goes
    // to Mid, the lower of the two buttons above it.
    const std::vector<Move> path = {
        {&NavigationPresses::down, mid},   {&NavigationPresses::down, centre}, {&NavigationPresses::left, left},
        {&NavigationPresses::left, left},  {&NavigationPresses::right, centre}, {&NavigationPresses::right, right},
        {&NavigationPresses::up, mid},     {&NavigationPresses::up, top},     {&NavigationPresses::up, top},
        {&NavigationPresses::down, mid},
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        root->ProcessInput(Keys(path[i].key));
        EXPECT_EQ(root->FocusedButton(), path[i].to) << "step " << i;
    }
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(midClicks, 1);

    // Buttons that cannot click are passed over, and the focus leaves them.
    right->interactable = false;
    root->ProcessInput(Keys(&NavigationPresses::down));
    // Right is the only button on that side, so with it disabled the focus stays on Centre.
    root->ProcessInput(Keys(&NavigationPresses::right));
    EXPECT_EQ(root->FocusedButton(), centre) << "the disabled right card is skipped";
    right->interactable = true;
    root->ProcessInput(Keys(&NavigationPresses::right));
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(rightClicks, 1);
    right->Object().SetActive(false);
    // Asked without any input or layout in between: the answer takes the button's present state
    // into account and does not hand out a hidden one.
    EXPECT_EQ(root->FocusedButton(), top) << "a hidden button gives the focus back to the start";

    // The ring: drawn last, round the focused button, until a press.
    UIDrawList list = root->BuildDrawList(W, H);
    ASSERT_GE(list.Items().size(), 2u);
    // The ring takes two items at the end of the list, the outer one before the inner. The outer
    // rectangle is larger than the button's, and its four quads form a frame.
    const UIDrawItem& outer = list.Items()[list.Items().size() - 2];
    EXPECT_EQ(outer.object, &top->Object());
    EXPECT_EQ(outer.color, UIRoot::FocusRingColor);
    const ScreenRect r = Widget::Of(top->Object()).Rect();
    EXPECT_LT(outer.rect.x0, r.x0);
    EXPECT_GT(outer.rect.y1, r.y1);
    EXPECT_EQ(list.QuadsOf(outer).size(), 4u);
    // The point lies outside every button, so it is the touch itself that hides the ring and not a
    // click.
    root->ProcessInput(Finger(1, TouchPhase::Began, {5.0f, 5.0f}));
    EXPECT_FALSE(root->FocusShows()) << "a touch hides it";
    const std::size_t withoutRing = root->BuildDrawList(W, H).Items().size();
    EXPECT_EQ(withoutRing, list.Items().size() - 2);
    // Ends the touch and uses a key to bring the focus back, so that the mouse press below has
    // something to hide.
    root->ProcessInput(Finger(1, TouchPhase::Ended, {5.0f, 5.0f}));
    root->ProcessInput(Keys(&NavigationPresses::up));
    root->ProcessInput(Mouse(true, true, false, {5.0f, 5.0f}));
    EXPECT_FALSE(root->FocusShows()) << "so does a mouse press";
}

// Guards the choice of the nearest button against plain centre distance. From A, the centre of
// Again is about 83 pixels right and 79 down, roughly 115 away, while B is 262 away in the same
// row. Right must still go to B.
TEST_F(UiTest, LeftAndRightStayInARowOfSmallButtonsOverBigOnes) {
    // An end panel: three short offers in a row just above two tall buttons,
    // the tall ones' centres nearer to the row's ends than the row's middle is.
    SceneObject* panel = MakeWidget("Panel", screen, {0, 0}, {1, 1});
    panel->AddBehaviour<FocusGroup>();
    Button* a = MakeButton("A", panel, {0.20f, 0.38f}, {0.39f, 0.44f});
    Button* b = MakeButton("B", panel, {0.405f, 0.38f}, {0.595f, 0.44f});
    Button* c = MakeButton("C", panel, {0.61f, 0.38f}, {0.80f, 0.44f});
    Button* again = MakeButton("Again", panel, {0.23f, 0.23f}, {0.49f, 0.37f});
    Button* menu = MakeButton("Menu", panel, {0.51f, 0.23f}, {0.77f, 0.37f});
    root->Layout(W, H);
    root->ProcessInput(Keys(&NavigationPresses::confirm));  // shows the focus on A
    // Stops the test here if it fails, since each step of the path depends on starting from A.
    ASSERT_EQ(root->FocusedButton(), a);
    struct Move {
        bool NavigationPresses::*key;
        Button* to;
    };
    // Covers both rows and the way between them. From Menu, up goes to C, whose centre is 0.065 of
    // the width to the side, and not to B at 0.14. At the end of a row the key does nothing.
    const std::vector<Move> path = {
        {&NavigationPresses::right, b},    {&NavigationPresses::right, c},  {&NavigationPresses::right, c},
        {&NavigationPresses::left, b},     {&NavigationPresses::left, a},   {&NavigationPresses::down, again},
        {&NavigationPresses::right, menu}, {&NavigationPresses::up, c},     {&NavigationPresses::left, b},
        {&NavigationPresses::left, a},     {&NavigationPresses::down, again}, {&NavigationPresses::up, a},
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        root->ProcessInput(Keys(path[i].key));
        EXPECT_EQ(root->FocusedButton(), path[i].to) << "step " << i;
    }
}

// Two full-size groups lie over each other. Keys go to the one drawn last, and each group
// remembers its own focused button, so closing and reopening a screen does not lose the place.
TEST_F(UiTest, TheScreenOnTopTakesTheKeysAndEachScreenKeepsItsFocus) {
    SceneObject* below = MakeWidget("Below", screen, {0, 0}, {1, 1});
    auto* lower = below->AddBehaviour<FocusGroup>();
    Button* a = MakeButton("A", below, {0.1f, 0.6f}, {0.3f, 0.8f});
    Button* b = MakeButton("B", below, {0.1f, 0.2f}, {0.3f, 0.4f});
    SceneObject* over = MakeWidget("Over", screen, {0, 0}, {1, 1});
    auto* upper = over->AddBehaviour<FocusGroup>();
    Button* c = MakeButton("C", over, {0.5f, 0.6f}, {0.7f, 0.8f});
    Button* d = MakeButton("D", over, {0.5f, 0.2f}, {0.7f, 0.4f});
    upper->first = d;
    int backs = 0, pauses = 0, lowerBacks = 0;
    upper->onBack.Add([&] { ++backs; });
    upper->onPause.Add([&] { ++pauses; });
    lower->onBack.Add([&] { ++lowerBacks; });
    int& dClicks = Counter(d);
    root->Layout(W, H);

    EXPECT_EQ(root->TopFocusGroup(), upper) << "drawn last";
    // The first key only makes the focus visible and does not move it, so it is still on D
    // although C lies above and D has a button to leave for.
    root->ProcessInput(Keys(&NavigationPresses::down));
    EXPECT_EQ(root->FocusedButton(), d) << "starts on `first`";
    root->ProcessInput(Keys(&NavigationPresses::up));
    EXPECT_EQ(root->FocusedButton(), c);
    root->ProcessInput(Keys(&NavigationPresses::back));
    root->ProcessInput(Keys(&NavigationPresses::pause));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(pauses, 1);
    // Back was handled by the upper group alone and did not go on to the one below.
    EXPECT_EQ(lowerBacks, 0);

    // The upper screen closes: the lower one takes over, focus on its first.
    over->SetActive(false);
    EXPECT_EQ(root->TopFocusGroup(), lower);
    // No `first` was named for this group, so it starts on its first button in tree order.
    EXPECT_EQ(root->FocusedButton(), a);
    root->ProcessInput(Keys(&NavigationPresses::down));
    EXPECT_EQ(root->FocusedButton(), b) << "the focus showed already, so the key moves it";
    root->ProcessInput(Keys(&NavigationPresses::back));
    EXPECT_EQ(lowerBacks, 1);
    // It opens again: its focus is where it was left.
    over->SetActive(true);
    EXPECT_EQ(root->FocusedButton(), c);
    // Moves from C back to D, and as the focus is showing already, the confirm after it presses at
    // once.
    root->ProcessInput(Keys(&NavigationPresses::down));
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(dClicks, 1);

    // A group that is not navigable takes back and pause, never the focus.
    upper->navigable = false;
    // The group is still on top, so the answer is null and not a button of the lower group.
    // Confirm then presses nothing on either screen.
    EXPECT_EQ(root->FocusedButton(), nullptr);
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(dClicks, 1);
    root->ProcessInput(Keys(&NavigationPresses::back));
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(root->BuildDrawList(W, H).Items().back().color == UIRoot::FocusRingInner, false) << "no ring";
    // A nested group is a screen of its own: its buttons are not the outer's.
    upper->navigable = true;
    // A child of the upper screen and drawn after it, so it becomes the top group as soon as it
    // exists.
    SceneObject* inner = MakeWidget("Inner", over, {0, 0}, {0.4f, 0.4f});
    inner->AddBehaviour<FocusGroup>();
    MakeButton("E", inner, {0.1f, 0.1f}, {0.9f, 0.9f});
    // The search stops at the nested group, so button E is missing from the outer list and the
    // order is that of the tree.
    std::vector<Button*> outerButtons = UIRoot::FocusableButtons(*upper);
    EXPECT_EQ(outerButtons, (std::vector<Button*>{c, d}));
    EXPECT_EQ(root->TopFocusGroup(), inner->GetBehaviour<FocusGroup>());
}

// Without `confirmPressesFirst` the first confirm would only show the focus. With it, the one key
// both shows the focus and presses `first`, here Play although Settings was created earlier.
TEST_F(UiTest, ConfirmPressesTheFirstButtonAtOnceWhereTheScreenAsksForIt) {
    SceneObject* panel = MakeWidget("Title", screen, {0, 0}, {1, 1});
    auto* group = panel->AddBehaviour<FocusGroup>();
    Button* settings = MakeButton("Settings", panel, {0.4f, 0.0f}, {0.6f, 0.1f});
    Button* play = MakeButton("Play", panel, {0.3f, 0.3f}, {0.7f, 0.4f});
    group->first = play;
    group->confirmPressesFirst = true;
    int& plays = Counter(play);
    int& opened = Counter(settings);
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(plays, 1);
    EXPECT_TRUE(root->FocusShows());
    // Settings lies below Play. Confirm must now follow the focus; going back to `first` each time
    // would raise `plays` to 2.
    root->ProcessInput(Keys(&NavigationPresses::down));
    root->ProcessInput(Keys(&NavigationPresses::confirm));
    EXPECT_EQ(opened, 1) << "once the focus shows, confirm presses what it is on";
    EXPECT_EQ(plays, 1);
}

// The factor multiplies the root's scale: 2/3 * 1.6 is about 1.067, so 30 units of text go from 20
// to 32 pixels and the 64 unit box is about 68.3 pixels wide. Anchor boxes are fractions of their
// parent and do not move.
TEST_F(UiTest, TheInterfaceSizeScalesTextAndSizedWidgetsButNotAnchorBoxes) {
    SceneObject* box = MakeWidget("Box", screen, {0.25f, 0.25f}, {0.75f, 0.75f});
    SceneObject* sized = scene.CreateObject("Sized", screen);
    Widget::Of(*sized).SetSize({64.0f, 64.0f});
    Text* label = MakeLabel(box, "Hello", false);
    root->Layout(W, H);
    const ScreenRect boxRect = Widget::Of(*box).Rect();
    const float standard = root->Scale();
    const int px = label->PixelSize(standard);
    root->sizeFactor = 1.6f;
    root->Layout(W, H);
    EXPECT_FLOAT_EQ(root->Scale(), standard * 1.6f);
    ExpectRect(Widget::Of(*box).Rect(), boxRect.x0, boxRect.y0, boxRect.x1, boxRect.y1, "anchor box");
    EXPECT_NEAR(Widget::Of(*sized).Rect().Width(), 64.0f * standard * 1.6f, 1e-3f);
    EXPECT_EQ(label->PixelSize(root->Scale()), static_cast<int>(std::lround(30.0f * standard * 1.6f)));
    EXPECT_GT(label->PixelSize(root->Scale()), px);
    // A widget may name a box of its own for the bigger interface.
    Widget::Of(*box).SetLargeAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
    root->Layout(W, H);
    ExpectRect(Widget::Of(*box).Rect(), 0.1f * W, 0.2f * H, 0.9f * W, 0.8f * H, "large box");
    root->sizeFactor = 1.0f;
    root->Layout(W, H);
    ExpectRect(Widget::Of(*box).Rect(), boxRect.x0, boxRect.y0, boxRect.x1, boxRect.y1, "designed box again");
    // Values like these are replaced by 1 and not pulled to the nearest permitted size: 100 gives
    // the standard scale, not the largest one.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 100.0f}) {
        root->sizeFactor = bad;
        root->Layout(W, H);
        EXPECT_FLOAT_EQ(root->Scale(), standard) << "a nonsense size is the designed one";
    }
}
