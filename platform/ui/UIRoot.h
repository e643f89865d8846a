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
// The root does this in its frame step with the scene's input (handleInput),
// or when ProcessInput is called.

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/ScreenRect.h"
#include "platform/ui/UIDrawList.h"

class Button;
class Graphic;
class SceneObject;
struct InputSnapshot;

class UIRoot : public Behaviour {
public:
    static constexpr float ReferenceWidth = 1920.0f;
    static constexpr float ReferenceHeight = 1080.0f;
    static float ScaleFor(int screenWidth, int screenHeight);

    bool handleInput = true;
    // Kept clear of every widget. Insets that are negative, not numbers, or
    // would leave less than a pixel between them count as none.
    ScreenInsets safeArea;

    // Places every widget below the root on a screen of this size.
    void Layout(int screenWidth, int screenHeight);
    // Layout, then the pointer rules above for one frame of input.
    void ProcessInput(const InputSnapshot& input);
    // Layout, then every visible graphic in drawing order.
    void BuildDrawList(int screenWidth, int screenHeight, UIDrawList& out);
    UIDrawList BuildDrawList(int screenWidth, int screenHeight);

    // As of the last layout: the topmost hit target at `p`, and the button a
    // press at `p` would go to (null for none).
    Graphic* HitTest(Vec2 p);
    Button* ButtonAt(Vec2 p);

    float Scale() const { return scale; }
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
    void CollectGraphics(SceneObject& node, std::vector<Graphic*>& out) const;
    void Press(int id, Vec2 p);
    void Move(int id, Vec2 p);
    void Release(int id, Vec2 p, bool canClick);
    Pointer* FindPointer(int id);
    void RefreshLooks(const InputSnapshot& input);

    float scale = 1.0f;
    ScreenRect bounds;
    ScreenRect screen;
    std::vector<Pointer> pointers;
    std::vector<Ref<Button>> tinted;  // buttons whose look was set last frame
    std::vector<Graphic*> scratch;
};
