#pragma once
// The floating on-screen stick. Hidden until a finger touches down in the left
// 60 % of the screen (or the mouse is pressed in the lower three quarters of
// that strip); then the base appears under the pointer and the knob follows it
// up to Radius pixels out. Direction is the deflection over Radius, cut to
// zero inside a small dead zone. Lifting the pointer hides the stick and zeroes
// the direction. It runs in every game state; the hero uses it only in Playing.
//
// It sits on a widget under the UI root and builds its two child widgets
// ("JoystickBase", "JoystickKnob") itself. Neither takes clicks, so buttons
// under the stick keep working. Positions are screen pixels from the
// bottom-left corner.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Image;
class SceneObject;
class Widget;

class Joystick : public Behaviour {
public:
    static constexpr float Radius = 70.0f;  // the knob's greatest travel, pixels
    static constexpr float DeadZone = 0.12f;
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

    // The knob's travel for full speed (the Stick setting sets it; Radius as
    // designed). The dead zone is a share of it, so it grows with it.
    float travel = Radius;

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
    void Begin(Vec2 screenPos);
    void Drag(Vec2 screenPos);
    void End();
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
};
