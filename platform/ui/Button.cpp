/*
 * Lets clicks through only while the button is interactable, and picks its tint, pressed winning
 * over hovered.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widget.h"

void Button::Awake() { Widget::Of(Object()); }

void Button::Click() {
    if (!interactable) return;
    onClick.Invoke();
}

Rgba Button::CurrentTint() const {
    if (pressedLook) return PressedTint;
    if (hovered) return HoverTint;
    return Rgba::White();
}
