#pragma once
// A widget rectangle: the placement of one UI scene object inside its parent
// widget (or, for the UI root's direct children, the whole screen).
//
// Placement, in the parent's rectangle P and at the UI root's scale s (screen
// pixels per UI unit, see UIRoot):
//   anchor box  A = P.x0 + anchorMin.x × P.width ... P.x0 + anchorMax.x × P.width
//                   (likewise in y), fractions measured from P's lower-left;
//   size        = A's size + sizeDelta × s;
//   centre      = A's centre + anchoredPosition × s,
//                 or exactly `screenCenter` pixels once SetScreenCenter was called.
// SetAnchors() and Stretch() place by anchor box alone (zero offsets): the widget
// then covers exactly that part of its parent and stretches with the screen on
// each axis. SetSize() + SetScreenCenter() place by size and centre (the
// on-screen joystick).
//
// A new widget is 100 × 100 UI units, centred in its parent.
//
// The rectangle is computed by UIRoot::Layout for the current screen size and
// kept until the next layout; Rect() reads that. A scene object in the UI tree
// without a Widget passes its parent's rectangle on to its children. Widgets
// ignore the scene object's position, rotation and scale.

#include <functional>
#include <optional>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/ui/ScreenRect.h"

class SceneObject;
class UIRoot;

class Widget : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};   // UI units added to the anchor box's size
    Vec2 anchoredPosition{0.0f, 0.0f};  // UI units from the anchor box's centre
    // A backdrop: the edges of its rectangle that lie on the UI root's safe
    // area reach on to the screen's edges, so its picture fills the screen
    // behind a notch; its children are still laid out inside the safe area.
    bool bleeds = false;
    // A target a thumb can hit: once placed, the rectangle grows about its
    // centre to at least this many points (CSS pixels on the web page, see
    // UIRoot::pixelsPerPoint) each way, then moves to keep
    // UIRoot::TargetMarginPoints clear of every edge of the safe area. 0: as placed.
    float minTargetPoints = 0.0f;
    // Lays out this widget's children itself at every layout, just before they
    // are placed: `content` is the rectangle they are placed in (for a backdrop
    // that bleeds, the part inside the safe area). For a list whose rows must
    // fit whatever the screen and the interface size.
    std::function<void(const UIRoot& root, const ScreenRect& content)> arrange;

    // The widget covers (min.x .. max.x, min.y .. max.y) of its parent, in
    // fractions from the lower-left, with zero offsets.
    void SetAnchors(Vec2 min, Vec2 max);
    // Anchor box (0, 0) to (1, 1): covers the parent exactly.
    void Stretch() { SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f}); }
    // The anchor box used instead while the interface is bigger than designed
    // (UIRoot::sizeFactor above 1), for a widget whose designed box is too
    // small for its text there. SetAnchors leaves it as it is.
    void SetLargeAnchors(Vec2 min, Vec2 max) { largeAnchors = std::pair{min, max}; }
    const std::optional<std::pair<Vec2, Vec2>>& LargeAnchors() const { return largeAnchors; }
    // Size in UI units on top of the anchor box (the whole size when the anchors
    // are a single point, as for a new widget).
    void SetSize(Vec2 uiUnits) { sizeDelta = uiUnits; }
    // Pins the widget's centre to a screen pixel (from the bottom-left),
    // whatever its parent; SetAnchors() releases it.
    void SetScreenCenter(Vec2 pixels) { screenCenter = pixels; }
    std::optional<Vec2> ScreenCenter() const { return screenCenter; }

    // The rectangle in screen pixels as of the last UIRoot::Layout, and the
    // scale it was laid out at.
    const ScreenRect& Rect() const { return rect; }
    float LayoutScale() const { return layoutScale; }

    // The rectangle this widget gets inside `parent` at `scale` (`large`: the
    // interface is bigger than designed).
    ScreenRect Place(const ScreenRect& parent, float scale, bool large = false) const;

    // The object's widget, added when it has none.
    static Widget& Of(SceneObject& object);

private:
    friend class UIRoot;
    std::optional<Vec2> screenCenter;
    std::optional<std::pair<Vec2, Vec2>> largeAnchors;
    ScreenRect rect;
    float layoutScale = 1.0f;
};
