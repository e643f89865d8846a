/*
 * Draws the overlay over a replayed run and tells the host which part of it a point falls on.
 * Build() makes the widgets once and keeps references to them; the later calls go through those
 * references and skip a widget that is gone, so before Build() they change nothing on screen. The
 * strip is laid out and hit-tested from the same boxes of screen fractions, while the end buttons
 * are tested in pixels against their last laid-out rectangles. Focus() merely records which key is
 * meant, and the ring's bands move when the layout next calls ArrangeRing().
 */
#include "Scripts/ReplayBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Scripts/SpriteFactory.h"
#include "Scripts/UIHelper.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

using SF = SpriteFactory;

// Edges count as inside. The key boxes below leave gaps of 0.01 between them, so no point lies in
// two keys, and a point in a gap belongs to none.
struct Box {
    Vec2 min, max;
    bool Holds(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Fractions of the screen; the strip's parts, left to right.
constexpr Box Strip{{0.0f, 0.0f}, {1.0f, 0.085f}};
constexpr Box BackBox{{0.01f, 0.01f}, {0.10f, 0.075f}};
constexpr Box PauseBox{{0.11f, 0.01f}, {0.20f, 0.075f}};
constexpr Box SpeedBoxes[3] = {{{0.21f, 0.01f}, {0.26f, 0.075f}},
                               {{0.27f, 0.01f}, {0.32f, 0.075f}},
                               {{0.33f, 0.01f}, {0.38f, 0.075f}}};
constexpr Box BarBox{{0.40f, 0.025f}, {0.80f, 0.06f}};
constexpr Box TimeBox{{0.81f, 0.01f}, {0.99f, 0.075f}};
constexpr int LabelSize = 24;
constexpr int EndButtonSize = 28;
constexpr int TitleSize = 34;
constexpr int TitleOverVerdictSize = 30;

// The box is in fractions of the parent, which is the whole screen for parts placed directly on
// the layer.
Image* Panel(SceneObject& parent, const Box& box, SpritePtr sprite, Rgba colour = {1, 1, 1, 1}) {
    SceneObject* obj = parent.GetScene().CreateObject("ReplayPart", &parent);
    Place(*obj, box.min, box.max);
    Image* image = obj->AddBehaviour<Image>();
    image->sprite = std::move(sprite);
    image->color = colour;
    image->type = ImageType::Simple;
    image->hitTarget = false;
    return image;
}

Text* Label(SceneObject& parent, const std::string& text, int size, Rgba colour) {
    Text* t = UIHelper::MakeText(parent, text, size, colour, TextAnchor::MiddleCenter);
    t->hitTarget = false;
    Place(t->Object(), {0.0f, 0.0f}, {1.0f, 1.0f});
    return t;
}

// The label has to stay the key's first child: Build() finds the pause key's text that way.
Image* Key(SceneObject& parent, const Box& box, const std::string& text) {
    Image* key = Panel(parent, box, SF::RoundedRect(SF::Cream, 64, 32, 0.25f));
    Label(key->Object(), text, LabelSize, SF::InkDark);
    return key;
}

}  // namespace

void ReplayBar::Build(UIRoot& root, const std::string& title, SceneObject* endPanel, Button* left, Button* right) {
    SceneObject& top = root.Object();
    SceneObject* layer = GetScene().CreateObject("ReplayBar", &top);
    Place(*layer, {0.0f, 0.0f}, {1.0f, 1.0f});

    // Below the room's name, which stays where the HUD has it; taller at a
    // larger text size, so the title's line fits (it was left out).
    Image* head = Panel(*layer, {{0.33f, 0.80f}, {0.67f, 0.885f}}, SF::RoundedRect(HUDShade(), 64, 32, 0.3f));
    Widget::Of(head->Object()).SetLargeAnchors({0.30f, 0.80f}, {0.70f, 0.895f});
    Text* name = Label(head->Object(), title, TitleSize, SF::SunYellow);
    heading = name;
    // Empty until SetVerdict() gives it a line; that call also moves the title up to make room.
    verdict = Label(head->Object(), "", 20, SF::Cream);
    Place(verdict->Object(), {0.0f, 0.0f}, {1.0f, 0.48f});

    Panel(*layer, Strip, SF::Solid(HUDShade()));
    Key(*layer, BackBox, "Back");
    Image* pause = Key(*layer, PauseBox, "Pause");
    pauseKey = pause;
    pauseLabel = pause->Object().Children().front()->GetBehaviour<Text>();
    const char* speeds[3] = {"1\u00d7", "2\u00d7", "4\u00d7"};
    // The order 1, 2, 4 is shared by SpeedBoxes, Show(), LitSpeed() and ZoneAt(); a change in one
    // has to be made in all.
    for (int i = 0; i < 3; ++i) speedMarks[i] = Key(*layer, SpeedBoxes[i], speeds[i]);
    Panel(*layer, BarBox, SF::RoundedRect(SF::Cream, 64, 16, 0.45f));
    // Lies in the same box as the cream track and shows the played share through fillAmount, which
    // Show() sets.
    Image* bar = Panel(*layer, BarBox, SF::RoundedRect(SF::GrassGreen, 64, 16, 0.45f));
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.0f;
    fill = bar;
    // Fully transparent and without a sprite: it just gives the time label a rectangle to centre
    // in.
    Image* timeBack = Panel(*layer, TimeBox, nullptr, {0, 0, 0, 0});
    timeText = Label(timeBack->Object(), "", LabelSize, SF::Cream);

    // Has no size until Ring() places it round a point.
    Image* circle = Panel(*layer, {{0.0f, 0.0f}, {0.0f, 0.0f}}, SF::Blob({0, 0, 0, 0}, SF::SunYellow, 64));
    circle->Object().SetActive(false);
    ring = circle;

    // In the end panel's designed buttons' boxes, which the replay hides.
    if (endPanel) {
        // Takes over the anchors of the button it stands in for, the large-text ones included, so
        // both match at either text size. Without such a button it keeps the place MakeButton gave
        // it. It has no click handler, since the host asks EndButtonAt() instead.
        auto endButton = [&](const char* label, Rgba colour, Button* like) -> Button* {
            Button* b = UIHelper::MakeButton(*endPanel, label, EndButtonSize, colour, nullptr);
            // The watcher's, not the replayed game's: its keys never focus it.
            b->interactable = false;
            Widget& w = Widget::Of(b->Object());
            if (like) {
                const Widget& designed = Widget::Of(like->Object());
                w.SetAnchors(designed.anchorMin, designed.anchorMax);
                if (designed.LargeAnchors()) w.SetLargeAnchors(designed.LargeAnchors()->first, designed.LargeAnchors()->second);
            }
            b->Object().SetActive(false);
            return b;
        };
        againButton = endButton("Watch again", SF::SkyBlue, left);
        leaveButton = endButton("Back", SF::PetalPink, right);
    }

    // The focus ring: two bands, as the interface draws its own, laid round
    // the focused key at every layout.
    SceneObject* focus = GetScene().CreateObject("ReplayFocus", layer);
    Place(*focus, {0.0f, 0.0f}, {1.0f, 1.0f});
    // ArrangeRing() tells the bands apart by child order alone: 0 to 3 are the outer ring, 4 to 7
    // the inner one, each in the order of its switch.
    for (int band = 0; band < 8; ++band) {
        Image* side = Panel(*focus, {{0.0f, 0.0f}, {0.0f, 0.0f}}, SF::Solid({1, 1, 1, 1}),
                            band < 4 ? UIRoot::FocusRingColor : UIRoot::FocusRingInner);
        side->Object().SetName(band < 4 ? "RingOuter" : "RingInner");
    }
    focus->SetActive(false);
    focusRing = focus;
    // The hook holds a Ref rather than a bare pointer, so a layout that runs after the bar is gone
    // does nothing.
    Widget::Of(*layer).arrange = [self = Ref<ReplayBar>(this)](const UIRoot& ui, const ScreenRect& rect) {
        if (ReplayBar* strip = self.Get()) strip->ArrangeRing(ui, rect);
    };
}

bool ReplayBar::RingShown() const {
    const Image* circle = ring.Get();
    return circle && circle->Object().ActiveSelf();
}

void ReplayBar::ShowEndButtons(bool shown) {
    for (const Ref<Button>* b : {&againButton, &leaveButton})
        if (Button* button = b->Get(); button && button->Object().ActiveSelf() != shown) button->Object().SetActive(shown);
}

// Takes pixels, unlike ZoneAt(), which takes fractions. The hierarchy test matters because a
// button can be active itself while its end panel is hidden.
ReplayBar::Zone ReplayBar::EndButtonAt(Vec2 pixel) const {
    for (Zone z : {Zone::WatchAgain, Zone::Leave}) {
        const Button* b = (z == Zone::WatchAgain ? againButton : leaveButton).Get();
        if (b && b->Object().ActiveInHierarchy() && Widget::Of(const_cast<SceneObject&>(b->Object())).Rect().Contains(pixel))
            return z;
    }
    return Zone::None;
}

// A zone other than Pause, WatchAgain or Leave has no rectangle here, so the bands would stay
// where they were last laid.
void ReplayBar::Focus(Zone on, bool shown) {
    focused = on;
    focusShows = shown;
    if (SceneObject* f = focusRing.Get(); f && f->ActiveSelf() != focusShows) f->SetActive(focusShows);
}

ScreenRect ReplayBar::RectOf(Zone zone) const {
    const SceneObject* o = nullptr;
    if (zone == Zone::Pause && pauseKey.Get()) o = &pauseKey->Object();
    if (zone == Zone::WatchAgain && againButton.Get()) o = &againButton->Object();
    if (zone == Zone::Leave && leaveButton.Get()) o = &leaveButton->Object();
    if (o == nullptr || !o->ActiveInHierarchy()) return {};
    const Widget* w = o->GetBehaviour<Widget>();
    return w ? w->Rect() : ScreenRect{};
}

// The sizes are divisors in cover() below, hence the early return; written as !(x > 0), the test
// also turns away NaN.
void ReplayBar::ArrangeRing(const UIRoot& root, const ScreenRect& layer) {
    SceneObject* focus = focusRing.Get();
    if (!focus || !focusShows || !(layer.Width() > 0.0f) || !(layer.Height() > 0.0f)) return;
    // The key's rectangle in this layout: a key of the strip is placed in
    // this layer right after this; an end button was placed before it.
    ScreenRect r;
    if (focused == Zone::Pause) {
        if (Image* key = pauseKey.Get()) r = Widget::Of(key->Object()).Place(layer, root.Scale(), root.LayoutFactor() > 1.0f);
    } else {
        r = RectOf(focused);
    }
    if (!(r.Width() > 0.0f) || !(r.Height() > 0.0f)) return;
    // Rounded to whole pixels, with minimums of 2 and 1 so that neither band vanishes at a small
    // scale.
    const float outer = std::max(2.0f, std::round(UIRoot::FocusRingWidth * root.Scale()));
    const float inner = std::max(1.0f, std::round(outer * 0.5f));
    // Anchors are fractions of the layer, so pixel edges are converted back: an edge halfway
    // across the layer becomes 0.5.
    auto cover = [&layer](SceneObject& o, float x0, float y0, float x1, float y1) {
        Widget::Of(o).SetAnchors({(x0 - layer.x0) / layer.Width(), (y0 - layer.y0) / layer.Height()},
                                 {(x1 - layer.x0) / layer.Width(), (y1 - layer.y0) / layer.Height()});
    };
    int band = 0;
    for (SceneObject* side : focus->Children()) {
        const bool outerBand = band < 4;
        // The inner band touches the key and the outer one surrounds it. With outer 4 and inner 2,
        // a key starting at x = 100 gets the inner band from 98 to 100 and the outer from 94 to
        // 98.
        const float inset = outerBand ? inner : 0.0f, width = outerBand ? outer : inner;
        const float x0 = r.x0 - inset - width, y0 = r.y0 - inset - width;
        const float x1 = r.x1 + inset + width, y1 = r.y1 + inset + width;
        // The first two bands run the full width and the other two fit between them, so the
        // corners are not covered twice.
        switch (band % 4) {
            case 0: cover(*side, x0, y0, x1, y0 + width); break;
            case 1: cover(*side, x0, y1 - width, x1, y1); break;
            case 2: cover(*side, x0, y0 + width, x0 + width, y1 - width); break;
            case 3: cover(*side, x1 - width, y0 + width, x1, y1 - width); break;
        }
        ++band;
    }
}

Rgba ReplayBar::HUDShade() { return {0.12f, 0.14f, 0.12f, 0.75f}; }

void ReplayBar::Show(float position, const std::string& timeLine, double speed, bool paused) {
    if (Image* f = fill.Get()) f->fillAmount = std::clamp(position, 0.0f, 1.0f);
    // Exact comparison works because 1, 2 and 4 have exact double values; any other speed gives
    // -1, which lights no key and adds the speed to the time line.
    const int chosen = speed == 4.0 ? 2 : speed == 2.0 ? 1 : speed == 1.0 ? 0 : -1;
    std::string line = timeLine;
    if (chosen < 0) {
        char times[24];
        // %g drops trailing zeros, so a speed of 0.5 reads "0.5" and not "0.500000".
        std::snprintf(times, sizeof times, "%g", speed);
        line += std::string(" \u00b7 ") + times + "\u00d7";
    }
    if (Text* t = timeText.Get()) t->text = line;
    if (Text* t = pauseLabel.Get()) t->text = paused ? "Play" : "Pause";
    for (int i = 0; i < 3; ++i)
        if (Image* mark = speedMarks[i].Get()) mark->color = i == chosen ? SF::SunYellow : Rgba{1, 1, 1, 1};
}

// Reads the answer back from the colours Show() set, so the lit tint must be the same SunYellow in
// both.
int ReplayBar::LitSpeed() const {
    const int speeds[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
        if (const Image* mark = speedMarks[i].Get(); mark && mark->color == SF::SunYellow) return speeds[i];
    return 0;
}

std::string ReplayBar::TimeText() const {
    const Text* t = timeText.Get();
    return t ? t->text : std::string();
}

// An empty line undoes an earlier verdict: the title gets its full height and larger size back.
void ReplayBar::SetVerdict(const std::string& line) {
    if (Text* t = verdict.Get()) t->text = line;
    // The title alone fills the heading; over a verdict it is a little
    // smaller, so both fit at every text size.
    if (Text* t = heading.Get()) {
        t->fontSize = line.empty() ? TitleSize : TitleOverVerdictSize;
        Place(t->Object(), {0.0f, line.empty() ? 0.0f : 0.42f}, {1.0f, 1.0f});
    }
}

void ReplayBar::Ring(bool on, Vec2 at) {
    Image* circle = ring.Get();
    if (circle == nullptr) return;
    circle->Object().SetActive(on);
    // The half-sizes differ because x and y are fractions of different lengths: on a 16:9 screen
    // 0.045 × 16 and 0.08 × 9 are both 0.72, which makes the ring round.
    if (on) Place(circle->Object(), {at.x - 0.045f, at.y - 0.08f}, {at.x + 0.045f, at.y + 0.08f});
}

// Works from the constant boxes alone, so it needs no built bar and no layout.
ReplayBar::Zone ReplayBar::ZoneAt(Vec2 p, float* along) {
    if (BackBox.Holds(p)) return Zone::Back;
    if (PauseBox.Holds(p)) return Zone::Pause;
    if (SpeedBoxes[0].Holds(p)) return Zone::Speed1;
    if (SpeedBoxes[1].Holds(p)) return Zone::Speed2;
    if (SpeedBoxes[2].Holds(p)) return Zone::Speed4;
    // The bar takes a press a little above and below itself: it is thin.
    const Box grab{{BarBox.min.x, 0.0f}, {BarBox.max.x, Strip.max.y}};
    if (grab.Holds(p)) {
        // Measured from the bar's own ends, so x = 0.5 gives (0.5 - 0.4) / 0.4 = 0.25. For other
        // zones the caller's value is left untouched.
        if (along) *along = (p.x - BarBox.min.x) / (BarBox.max.x - BarBox.min.x);
        return Zone::Bar;
    }
    return Zone::None;
}
