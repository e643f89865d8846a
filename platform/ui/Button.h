#pragma once
// A button: a widget whose image takes presses and whose click callbacks run,
// in the order they were added, when a press that began on it is released
// over it (see UIRoot for the pointer rules).
//
// Look: while held under the pointer the image is darkened by PressedTint;
// under a hovering mouse it is dimmed slightly by HoverTint. A button that is
// not interactable still takes presses (nothing beneath it gets them) but
// never clicks.

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"

class Button : public Behaviour {
public:
    static constexpr Rgba PressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    static constexpr Rgba HoverTint{0.94f, 0.94f, 0.94f, 1.0f};

    Event onClick;
    bool interactable = true;

    // Runs the click callbacks, as a completed press does.
    void Click();

    bool IsPressed() const { return pressedLook; }
    bool IsHovered() const { return hovered; }
    Rgba CurrentTint() const;

protected:
    void Awake() override;

private:
    friend class UIRoot;
    bool pressedLook = false;
    bool hovered = false;
};
