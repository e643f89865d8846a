/*
 * Turns a widget's anchors, offsets and optional pin into a screen rectangle; Place only reads the
 * fields and returns its result, so storing it is the caller's part.
 */
#include "platform/ui/Widget.h"

#include "platform/core/SceneObject.h"

void Widget::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
    screenCenter.reset();
}

ScreenRect Widget::Place(const ScreenRect& parent, float scale, bool large) const {
    const Vec2 lo = large && largeAnchors ? largeAnchors->first : anchorMin;
    const Vec2 hi = large && largeAnchors ? largeAnchors->second : anchorMax;
    const float ax0 = parent.x0 + lo.x * parent.Width();
    const float ax1 = parent.x0 + hi.x * parent.Width();
    const float ay0 = parent.y0 + lo.y * parent.Height();
    const float ay1 = parent.y0 + hi.y * parent.Height();
    const float w = (ax1 - ax0) + sizeDelta.x * scale;
    const float h = (ay1 - ay0) + sizeDelta.y * scale;
    Vec2 centre{(ax0 + ax1) * 0.5f + anchoredPosition.x * scale, (ay0 + ay1) * 0.5f + anchoredPosition.y * scale};
    // The pin replaces the centre alone, so the size still follows anchors and scale: point
    // anchors with sizeDelta 100 at scale 2 give 200 pixels around the pin.
    if (screenCenter) centre = *screenCenter;
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, centre.x + w * 0.5f, centre.y + h * 0.5f};
}

Widget& Widget::Of(SceneObject& object) { return *object.GetOrAddBehaviour<Widget>(); }
