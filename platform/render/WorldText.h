#pragma once
// A text label in world space (damage numbers). The text is laid out with the
// default font at fontSize pixels; its em size in world units is
// fontSize * characterSize / 20 (so font size 48 at character size 0.22 is
// about half a world unit, a damage number a little smaller than a weed),
// times the object's scale. The anchor picks which
// point of the text block sits on the object's position.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/text/TextAnchor.h"  // TextAnchor, shared with UI labels

enum class TextAlignment { Left, Center, Right };

class WorldText : public Behaviour {
public:
    std::string text;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    TextAlignment alignment = TextAlignment::Center;
    int fontSize = 32;
    float characterSize = 0.1f;
    Rgba color = Rgba::White();
    int sortingOrder = 0;
    bool bold = false;

    // The em size in world units before the object's scale.
    float EmWorldSize() const { return static_cast<float>(fontSize) * characterSize / 20.0f; }
};
