#pragma once
// The screen-space UI root: lays out every widget below it for the current
// screen, hands pointer presses to buttons and produces the UI's draw list.
// One sits in the scene, drawn over the world; the screens (HUD, main menu,
// draft, joystick) are widgets below it.
//
// UI units and pixels: the root's rectangle is the whole screen less the safe
// area's insets (none by default; a phone's notch and rounded corners); its scale
// (screen pixels per UI unit, for text sizes and widget sizes) is
//     scale = min(width / 1920, height / 1080),
// of that rectangle, i.e. the UI is designed at 1920 × 1080 and the UI area is never smaller than
// that in either direction. 1280 × 720 gives 2/3 (a size-30 label is 20 px);
// a 2400 × 1080 landscape phone gives 1 (the extra width widens the anchored
// boxes, the text keeps its size). Anchor boxes are fractions of the screen,
// so every box keeps its share of the screen while text keeps its share of the
// screen height, and labels that fit at 1920 × 1080 fit on every landscape
// screen.
//
// Drawing order: depth first through the object tree in child order, each
// object's graphics before its children, so children are drawn over their
// parent and later siblings over earlier ones. Inactive objects (and their
// children) and disabled graphics are skipped.
//
// Pointer rules (mouse and every finger alike, each on its own):
// - A press goes to the topmost graphic with its hit target flag set under the
//   pointer, and from there to the nearest active, enabled Button on that
//   graphic's object or its ancestors. So a press on a button's label, whether
//   or not the label is a hit target, presses the button; a press on a hit
//   target with no button above it (a panel) is taken and goes nowhere.
// - The button clicks when the press is released over the same button: leaving
//   it and coming back before release still clicks, releasing elsewhere does
//   not, nor does a cancelled touch. A button deactivated or destroyed in
//   between does not click.
// - No tap falls through: a press that begins within SettleSeconds of the
//   button's screen (its nearest FocusGroup; outside every group, the group
//   drawn last before it, the screen it sits on) appearing is taken and presses
//   nothing, so the second tap of a double tap that changed the screen never
//   presses what came up under it. A press that began on another screen never
//   clicks a button of the new one (it was not pressed there). Screens shown
//   before the root's first frame of input are settled from the start.
// The root does this in its frame step with the scene's input (handleInput),
// or when ProcessInput is called.
//
// Interface size: `sizeFactor` multiplies the scale above (1 as designed; a
// larger interface makes every text and every sized widget that much bigger,
// while anchor boxes keep their share of the screen, except for widgets that
// name a box of their own for it: Widget::SetLargeAnchors).
//
// Keys and pads (the snapshot's navigation presses), after the pointer:
// - They go to the screen on top: the active FocusGroup drawn last. Pause
//   presses raise its onPause, back presses its onBack.
// - Up/Down/Left/Right move the focus to the nearest of its buttons that way
//   (none that way: it stays); confirm presses the focused button. While the
//   focus is hidden the first key only shows it (on the group's `first`),
//   except that confirm on a group that asks for it presses `first` at once.
//   A screen that opens while the focus shows has it on its `first` at once.
// - The focus is drawn as a ring round its button only while it shows: from
//   the first key or pad press until the next touch or mouse press. Each group
//   remembers its focus, so coming back to a screen finds it where it was.

#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/UIDrawList.h"

class Button;
class FocusGroup;
class Graphic;
class SceneObject;
struct InputSnapshot;
struct NavigationPresses;

class UIRoot : public Behaviour {
public:
    static constexpr float ReferenceWidth = 1920.0f;
    static constexpr float ReferenceHeight = 1080.0f;
    static float ScaleFor(int screenWidth, int screenHeight);

    static constexpr Rgba FocusRingColor{1.0f, 0.85f, 0.25f, 1.0f};
    static constexpr Rgba FocusRingInner{0.16f, 0.14f, 0.16f, 1.0f};
    // Ring thickness in UI units (outer band; the inner band is half of it).
    static constexpr float FocusRingWidth = 6.0f;

    // Widget::minTargetPoints targets keep this far from the safe area's edges.
    static constexpr float TargetMarginPoints = 8.0f;

    bool handleInput = true;
    // Screen pixels per point: what the player's eye takes for one pixel (the
    // web page's device pixel ratio, the desktop's drawable-to-window ratio).
    // Sizes a thumb or an eye needs are in points; anything not a sensible
    // ratio counts as 1.
    float pixelsPerPoint = 1.0f;
    // Kept clear of every widget. Insets that are negative, not numbers, or
    // would leave less than a pixel between them count as none.
    ScreenInsets safeArea;
    float sizeFactor = 1.0f;
    // Chosen by the screen instead ("Text: Auto"): the interface is `factor`
    // times bigger where its smallest text (`smallestUnits` UI units) would
    // come out under `leastPoints` points at the designed size, designed
    // elsewhere; sizeFactor is not used while this is on.
    struct AutoSize {
        bool on = false;
        float smallestUnits = 21.0f;
        float leastPoints = 12.0f;
        float factor = 1.6f;
    };
    AutoSize autoSize;

    // Places every widget below the root on a screen of this size.
    void Layout(int screenWidth, int screenHeight);
    // Layout again at the last layout's screen size (after a screen changed
    // what it shows, so this frame's presses meet the new rectangles).
    void Relayout() {
        if (screen.Width() > 0.0f) Layout(static_cast<int>(screen.Width()), static_cast<int>(screen.Height()));
    }
    // Seconds a screen that appears takes no new press.
    static constexpr float SettleSeconds = 0.3f;

    // Layout, then the pointer rules above for one frame of input, `seconds`
    // after the last one (the time that lets a new screen settle).
    void ProcessInput(const InputSnapshot& input, float seconds = 0.0f);
    // Whether a press beginning now would reach `button`'s screen: it has been
    // up for SettleSeconds (as of the last frame of input).
    bool Settled(const Button& button) const;
    // Every screen up now counts as settled (the player was away a while).
    void SettleScreens();
    // Layout, then every visible graphic in drawing order.
    void BuildDrawList(int screenWidth, int screenHeight, UIDrawList& out);
    UIDrawList BuildDrawList(int screenWidth, int screenHeight);

    // As of the last layout: the topmost hit target at `p`, and the button a
    // press at `p` would go to (null for none).
    Graphic* HitTest(Vec2 p);
    Button* ButtonAt(Vec2 p);

    // The screen on top that keys and pads work (null for none), the button
    // that has the focus in it, and whether the focus ring shows.
    FocusGroup* TopFocusGroup();
    Button* FocusedButton();
    bool FocusShows() const { return focusShows; }
    // Every button of `group` that can take the focus, in tree order.
    static std::vector<Button*> FocusableButtons(FocusGroup& group);

    float Scale() const { return scale; }
    float PixelsPerPoint() const {
        return pixelsPerPoint >= 0.25f && pixelsPerPoint <= 16.0f ? pixelsPerPoint : 1.0f;
    }
    // The interface size in use (sizeFactor, or 1 where it is no sensible
    // size) and the scale a screen of this size is laid out at with it.
    float SizeFactor() const { return sizeFactor > 0.0f && sizeFactor < 8.0f ? sizeFactor : 1.0f; }
    float ScaleAt(int screenWidth, int screenHeight) const { return ScaleFor(screenWidth, screenHeight) * SizeFactor(); }
    // The interface size the last layout used (sizeFactor, or what
    // autoSize chose for that screen).
    float LayoutFactor() const { return layoutFactor; }
    // The UI root above `object`, if any.
    static UIRoot* Above(SceneObject& object);
    ScreenRect Bounds() const { return bounds; }

protected:
    void Update() override;

private:
    struct Pointer {
        int id;
        Ref<Button> pressed;
        Vec2 position;
    };
    static constexpr int MousePointerId = -2147483647 - 1;

    void LayoutBelow(SceneObject& node, const ScreenRect& parentRect);
    void FitTarget(ScreenRect& rect, float minPoints) const;
    void CollectGraphics(SceneObject& node, std::vector<Graphic*>& out) const;
    void Press(int id, Vec2 p);
    void Move(int id, Vec2 p);
    void Release(int id, Vec2 p, bool canClick);
    Pointer* FindPointer(int id);
    void RefreshLooks(const InputSnapshot& input);
    void Navigate(const NavigationPresses& presses);
    void AppendFocusRing(UIDrawList& out);
    // Notes the screens (focus groups) that have come up since the last look.
    void NoteScreens();

    struct ShownScreen {
        Ref<FocusGroup> group;
        double since;  // input time it was first seen up
    };
    std::vector<ShownScreen> shown;
    std::vector<ShownScreen> shownScratch;
    std::vector<FocusGroup*> groupScratch;
    // Buttons outside every group, with the screen each sits on (as of the
    // last look; only compared, never followed).
    std::vector<std::pair<const Button*, const FocusGroup*>> strays;
    double inputTime = 0.0;  // seconds of input handled so far
    bool lookedOnce = false;

    float scale = 1.0f;
    bool large = false;  // the interface bigger than designed at the last layout
    float layoutFactor = 1.0f;
    ScreenRect bounds;
    ScreenRect screen;
    std::vector<Pointer> pointers;
    std::vector<Ref<Button>> tinted;  // buttons whose look was set last frame
    std::vector<Graphic*> scratch;
    bool focusShows = false;
};
