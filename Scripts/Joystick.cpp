#include "Scripts/Joystick.h"

#include <cmath>

#include "Scripts/GameManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

void Joystick::Awake() {
    Widget::Of(Object());
    // The knob is made after the base, so it is drawn over it.
    MakeDisc("JoystickBase", BaseSize, BaseFill, BaseTexels, baseRect, baseImg);
    MakeDisc("JoystickKnob", KnobSize, KnobFill, KnobTexels, knobRect, knobImg);
    SetVisible(false);
}

void Joystick::MakeDisc(const char* name, Vec2 size, Rgba fill, int texels, Ref<Widget>& rect, Ref<Image>& img) {
    SceneObject* obj = GetScene().CreateObject(name, &Object());
    Widget& w = Widget::Of(*obj);
    w.SetSize(size);
    Image* image = obj->AddBehaviour<Image>();
    // A corner of half the side makes the rounded square a disc.
    image->sprite = SpriteFactory::RoundedRect(fill, texels, texels, 0.5f);
    // Buttons under the stick keep working.
    image->hitTarget = false;
    rect = &w;
    img = image;
}

namespace {
// A glitched pointer sample (not a number, or infinite) neither takes nor bends
// the stick; a release still ends it wherever it is reported.
bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void Joystick::Update() { Refresh(); }

void Joystick::Refresh() {
    if (!IsActiveAndEnabled()) return;
    const std::uint64_t frame = GetScene().GetClock().FrameCount();
    if (frame == refreshedFrame) return;
    refreshedFrame = frame;
    const InputSnapshot& in = Input();
    // The designed scale: the stick keeps its feel whatever the text size,
    // and its discs (widgets, drawn at the root's scale) are sized to match.
    pixelsPerUnit = UIRoot::ScaleFor(in.screenWidth, in.screenHeight);
    const UIRoot* root = UIRoot::Above(Object());
    discUnits = root && root->Scale() > 0.0f ? pixelsPerUnit / root->Scale() : 1.0f;
    if (!in.touches.empty()) {
        for (const Touch& t : in.touches) {
            if (t.phase == TouchPhase::Began && activePointerId == NoPointer && Finite(t.position) &&
                InStrip(t.position.x, in.screenWidth)) {
                activePointerId = t.fingerId;
                Begin(t.position);
                continue;
            }
            if (t.fingerId != activePointerId) continue;
            if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary)
                Drag(t.position);
            else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
                End();
        }
        ShowAtRest(in);
        return;
    }
    if (in.mouseDown && activePointerId == NoPointer) {
        // The mouse may not start the stick in the top quarter, where the HUD's
        // buttons and read-outs are.
        if (Finite(in.mousePosition) && InStrip(in.mousePosition.x, in.screenWidth) &&
            in.mousePosition.y < MouseStripHeight * static_cast<float>(in.screenHeight)) {
            activePointerId = MousePointer;
            Begin(in.mousePosition);
        }
    } else if (activePointerId == MousePointer) {
        if (in.mouseHeld)
            Drag(in.mousePosition);
        else
            End();
    }
    ShowAtRest(in);
}

bool Joystick::InStrip(float x, int screenWidth) const {
    const float w = static_cast<float>(screenWidth);
    return onRight ? x >= (1.0f - TouchStripWidth) * w : x < TouchStripWidth * w;
}

Vec2 Joystick::FixedCenter(int screenWidth, int screenHeight) const {
    const float fx = onRight ? 1.0f - FixedPlace.x : FixedPlace.x;
    return {fx * static_cast<float>(screenWidth), FixedPlace.y * static_cast<float>(screenHeight)};
}

void Joystick::ShowAtRest(const InputSnapshot& in) {
    if (isActive) return;
    const GameManager* gm = GameManager::Instance();
    const bool rest = fixedBase && gm && gm->State() == GameState::Playing && !gm->Paused();
    if (rest) {
        const Vec2 c = FixedCenter(in.screenWidth, in.screenHeight);
        if (Widget* b = baseRect.Get()) {
            b->SetScreenCenter(c);
            b->SetSize({2.0f * UsableTravel() * discUnits, 2.0f * UsableTravel() * discUnits});
        }
        if (Widget* k = knobRect.Get()) {
            k->SetScreenCenter(c);
            k->SetSize(KnobSize * discUnits);
        }
    }
    const Widget* b = baseRect.Get();
    if (b && b->Object().ActiveSelf() != rest) SetVisible(rest);
}

void Joystick::Begin(Vec2 p) {
    isActive = true;
    const InputSnapshot& in = Input();
    baseCenter = fixedBase ? FixedCenter(in.screenWidth, in.screenHeight) : p;
    if (Widget* b = baseRect.Get()) {
        b->SetScreenCenter(baseCenter);
        // The knob's whole travel lies on the base.
        b->SetSize({2.0f * UsableTravel() * discUnits, 2.0f * UsableTravel() * discUnits});
    }
    if (Widget* k = knobRect.Get()) {
        k->SetScreenCenter(baseCenter);
        k->SetSize(KnobSize * discUnits);
    }
    direction = {};
    SetVisible(true);
    // From a fixed base the knob goes towards the thumb at once.
    if (fixedBase) Drag(p);
}

void Joystick::Drag(Vec2 p) {
    if (!Finite(p)) return;
    const float reach = UsableTravel() * pixelsPerUnit;
    const Vec2 offset = (p - baseCenter).ClampMagnitude(reach);
    if (Widget* k = knobRect.Get()) k->SetScreenCenter(baseCenter + offset);
    direction = offset / reach;
    // The knob keeps showing a small offset; only the direction is cut.
    if (direction.Magnitude() < DeadZone) direction = {};
}

float Joystick::UsableTravel() const {
    // A travel that is not a positive number would divide by nothing or by
    // infinity: the designed one stands in.
    return std::isfinite(travel) && travel > 0.0f ? travel : Radius;
}

void Joystick::End() {
    isActive = false;
    activePointerId = NoPointer;
    direction = {};
    SetVisible(false);
}

void Joystick::SetVisible(bool v) {
    if (Widget* b = baseRect.Get()) b->Object().SetActive(v);
    if (Widget* k = knobRect.Get()) k->Object().SetActive(v);
}
