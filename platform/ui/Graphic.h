#pragma once
// Something a widget draws: an Image or a Text label. It sits on a scene object
// beside a Widget (added on attach when missing) and is drawn over that
// widget's rectangle, multiplied by `color`.
//
// The hit target flag: a graphic with it set takes pointer presses inside its
// rectangle and keeps them from everything drawn beneath it. An inactive object
// or a disabled graphic is neither drawn nor pressed.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class UIDrawList;
class Widget;

class Graphic : public Behaviour {
public:
    Rgba color = Rgba::White();
    bool hitTarget = true;

    // The widget on the same object (null only if it was removed).
    Widget* GetWidget() const;

protected:
    void Awake() override;

private:
    friend class UIRoot;
    // Adds this graphic's item to `list`, over `widget`'s current rectangle.
    virtual void AppendDraw(UIDrawList& list, const Widget& widget) = 0;
};
