#include "Scripts/Joystick.h"

#include "platform/core/Scene.h"

void Joystick::Awake() {
    baseObj = GetScene().CreateObject("JoystickBase", &Object());
    knobObj = GetScene().CreateObject("JoystickKnob", &Object());
    SetVisible(false);
}

void Joystick::Update() {
    const InputSnapshot& in = Input();
    if (!in.touches.empty()) {
        for (const Touch& t : in.touches) {
            if (t.phase == TouchPhase::Began && activePointerId == NoPointer &&
                t.position.x < TouchStripWidth * static_cast<float>(in.screenWidth)) {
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
        return;
    }
    if (in.mouseDown && activePointerId == NoPointer) {
        // The mouse may not start the stick in the top quarter, where the HUD's
        // buttons and read-outs are.
        if (in.mousePosition.x < TouchStripWidth * static_cast<float>(in.screenWidth) &&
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
}

void Joystick::PlaceCenter(SceneObject* widget, Vec2 screenPos) {
    if (widget) widget->SetPosition({screenPos.x, screenPos.y, 0.0f});
}

void Joystick::Begin(Vec2 p) {
    isActive = true;
    baseCenter = p;
    PlaceCenter(baseObj.Get(), p);
    PlaceCenter(knobObj.Get(), p);
    direction = {};
    SetVisible(true);
}

void Joystick::Drag(Vec2 p) {
    const Vec2 offset = (p - baseCenter).ClampMagnitude(Radius);
    PlaceCenter(knobObj.Get(), baseCenter + offset);
    direction = offset / Radius;
    // The knob keeps showing a small offset; only the direction is cut.
    if (direction.Magnitude() < DeadZone) direction = {};
}

void Joystick::End() {
    isActive = false;
    activePointerId = NoPointer;
    direction = {};
    SetVisible(false);
}

void Joystick::SetVisible(bool v) {
    if (SceneObject* b = baseObj.Get()) b->SetActive(v);
    if (SceneObject* k = knobObj.Get()) k->SetActive(v);
}
