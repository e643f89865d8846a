#pragma once
// The floating on-screen stick. Hidden until a finger touches down in the left
// 60 % of the screen (or the mouse is pressed in the lower three quarters of
// that strip); then the base appears under the pointer and the knob follows it
// up to `travel` UI units out. `onRight` mirrors the strip for left-handed
// play; `fixedBase` keeps the base at a set place in the strip (shown there
// while a run is in play), and the knob goes from there towards the pointer. Direction is the deflection over `travel`, cut
// to zero inside a dead zone of DeadZone × `travel`. Lifting the pointer hides
// the stick and zeroes the direction. It runs in every game state; the hero
// uses it only in Playing.
//
// It sits on a widget under the UI root and builds its two child widgets
// ("JoystickBase", "JoystickKnob") itself. Neither takes clicks, so buttons
// under the stick keep working. Pointer positions are screen pixels from the
// bottom-left corner; the travel, the dead zone and the discs are UI units,
// turned into pixels at the designed scale for the frame's screen size
// (UIRoot::ScaleFor), so the knob stays on its disc at every screen size and
// the stick feels the same as at 1920 × 1080, where a unit is a pixel. The
// interface size ("Text: Large") changes neither the travel nor the discs.
//
// The stick is brought up to date once a frame by whoever comes first: its
// own frame step, or a reader calling Refresh() before Direction() (the
// hero), so a drag steers the hero in the frame it is made whatever the order
// of the frame steps.

#include <cstdint>

#include "platform/core/InputSnapshot.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Image;
class SceneObject;
class Widget;

class Joystick : public Behaviour {
public:
    static constexpr float Radius = 70.0f;   // the designed travel, UI units
    static constexpr float DeadZone = 0.12f; // of the travel
    static constexpr float TouchStripWidth = 0.6f;   // of the screen width
    static constexpr float MouseStripHeight = 0.75f; // of the screen height
    static constexpr int NoPointer = -999;
    static constexpr int MousePointer = -1;
    static constexpr Vec2 BaseSize{140.0f, 140.0f};  // UI units
    static constexpr Vec2 KnobSize{64.0f, 64.0f};
    static constexpr Rgba BaseFill{1.0f, 1.0f, 1.0f, 0.2f};
    static constexpr Rgba KnobFill{1.0f, 1.0f, 1.0f, 0.55f};
    static constexpr int BaseTexels = 128;
    static constexpr int KnobTexels = 96;
    // Where a fixed base sits: fractions of the screen from its lower-left
    // corner (mirrored across on the right).
    static constexpr Vec2 FixedPlace{0.15f, 0.28f};

    // The knob's greatest distance from the base's centre, in UI units: full
    // speed at this deflection (the Stick setting sets it; Radius as
    // designed). The dead zone and the base disc (its diameter twice the
    // travel) follow it; a new value applies from the next frame.
    float travel = Radius;
    bool onRight = false;
    bool fixedBase = false;
    // Whether a pointer at `x` on a screen `screenWidth` pixels wide is in the
    // strip that takes the stick.
    bool InStrip(float x, int screenWidth) const;
    // The fixed base's centre on a screen of this size, in pixels.
    Vec2 FixedCenter(int screenWidth, int screenHeight) const;
    float DeadZoneUnits() const { return DeadZone * travel; }

    // Reads this frame's pointers, once a frame: the first call in a frame does
    // the work, later calls (the stick's own frame step among them) return at
    // once. Does nothing while the stick is switched off.
    void Refresh();

    Vec2 Direction() const { return direction; }
    bool IsActive() const { return isActive; }

    Widget* BaseRect() const { return baseRect.Get(); }
    Widget* KnobRect() const { return knobRect.Get(); }
    Image* BaseImage() const { return baseImg.Get(); }
    Image* KnobImage() const { return knobImg.Get(); }

    // Lets go of whoever holds the stick (the game pausing): hidden, no
    // direction; that finger has to come down again to take it.
    void Release() { End(); }

protected:
    void Awake() override;
    void Update() override;

private:
    void SetVisible(bool v);
    // A fixed base at rest shows at its place while a run is in play.
    void ShowAtRest(const InputSnapshot& in);
    void Begin(Vec2 screenPos);
    void Drag(Vec2 screenPos);
    void End();
    float UsableTravel() const;
    // A disc widget below the stick's own, with click-taking off.
    void MakeDisc(const char* name, Vec2 size, Rgba fill, int texels, Ref<Widget>& rect, Ref<Image>& img);

    Ref<Widget> baseRect;
    Ref<Widget> knobRect;
    Ref<Image> baseImg;
    Ref<Image> knobImg;
    Vec2 direction{};
    bool isActive = false;
    int activePointerId = NoPointer;
    Vec2 baseCenter{};
    float pixelsPerUnit = 1.0f;        // the designed UI scale of the frame being read
    float discUnits = 1.0f;            // the discs' UI units per stick unit at the root's scale
    std::uint64_t refreshedFrame = 0;  // frame count of the last Refresh
};
