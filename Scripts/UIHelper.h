#pragma once
// The two builders every screen makes its labels and buttons with.
//
// Neither places what it returns: the caller gives the new widget its anchor
// box right after the call with Place (until then it has the toolkit's default
// placement, 100 x 100 UI units centred in its parent).
//
// Labels never take presses, so a press on a button's label presses the
// button. Buttons of one background colour share one cached sprite.

#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/image/Sprite.h"
#include "platform/text/TextAnchor.h"

class Button;
class SceneObject;
class Text;

class UIHelper {
public:
    UIHelper() = delete;

    static constexpr int ButtonTexWidth = 128;
    static constexpr int ButtonTexHeight = 64;
    static constexpr float ButtonCorner = 0.22f;

    // A label "Text", last child of `parent`, in the default font, normal
    // style, wrapping at its width and leaving out lines below its box.
    static Text* MakeText(SceneObject& parent, const std::string& content, int size, Rgba color, TextAnchor anchor);

    // A button "Button", last child of `parent`: a rounded `bg` background
    // (sliced), `onClick` as its first click callback when given, and an
    // InkDark middle-centre label stretched over it.
    static Button* MakeButton(SceneObject& parent, const std::string& label, int fontSize, Rgba bg,
                              std::function<void()> onClick);
};

// How every screen places a widget: `obj` (made a widget if it is not one yet)
// covers the part of its parent from anchorMin to anchorMax, fractions of the
// parent's rectangle from its lower-left corner, with zero offsets.
void Place(SceneObject& obj, Vec2 anchorMin, Vec2 anchorMax);

// The full-screen panel a screen is built on: `screenRoot` (the screen's own
// object) is made a widget stretched over its parent, and a child `name` is
// stretched over it showing `backdrop`. The panel bleeds, so its picture fills
// the screen behind a notch while what is built on it stays in the safe area,
// and its image keeps its hit target flag: while it shows, no press reaches
// the screens beneath it.
SceneObject* MakeScreenPanel(SceneObject& screenRoot, const char* name, SpritePtr backdrop);
