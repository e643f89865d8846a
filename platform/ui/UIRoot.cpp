/*
 * Turns the object tree below the root into widget rectangles, then reads those rectangles back to
 * draw, hit-test and move the focus. ProcessInput runs a frame in a fixed order: layout, noting
 * which screens are up, touches, mouse, keys, noting again, then button looks. Hit tests and focus
 * searches use the rectangles of the last Layout, so one has to come first. Drawing and
 * hit-testing share one traversal, which keeps what is seen and what is pressed in the same order;
 * both fill the same scratch vector, so neither may run inside the other's loop.
 */
#include "platform/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/InputSnapshot.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widget.h"

float UIRoot::ScaleFor(int screenWidth, int screenHeight) {
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    return std::min(w / ReferenceWidth, h / ReferenceHeight);
}

UIRoot* UIRoot::Above(SceneObject& object) {
    for (SceneObject* o = object.Parent(); o; o = o->Parent())
        if (auto* root = o->GetBehaviour<UIRoot>()) return root;
    return nullptr;
}

void UIRoot::Update() {
    if (handleInput) ProcessInput(Input(), DeltaTime());
}

void UIRoot::Layout(int screenWidth, int screenHeight) {
    const float w = static_cast<float>(std::max(screenWidth, 0));
    const float h = static_cast<float>(std::max(screenHeight, 0));
    auto clean = [](float inset) { return std::isfinite(inset) && inset > 0.0f ? inset : 0.0f; };
    ScreenInsets in{clean(safeArea.left), clean(safeArea.right), clean(safeArea.top), clean(safeArea.bottom)};
    // Opposite insets are dropped as a pair: on a screen 100 pixels wide, 60 and 50 exceed 99, so
    // both become 0 and the bounds take the full width.
    if (in.left + in.right > w - 1.0f) in.left = in.right = 0.0f;
    if (in.top + in.bottom > h - 1.0f) in.top = in.bottom = 0.0f;
    bounds = {in.left, in.bottom, w - in.right, h - in.top};
    screen = {0.0f, 0.0f, w, h};
    const float designed = ScaleFor(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()));
    float factor = SizeFactor();
    if (autoSize.on) {
        // With the default settings and one pixel per point, 960 × 540 gives a designed scale of
        // 0.5 and 21 × 0.5 = 10.5 points, under 12, so the factor is 1.6 and the scale 0.8. At
        // 1280 × 720 the text comes to 14 points and the factor stays 1.
        const bool small = designed * autoSize.smallestUnits < autoSize.leastPoints * PixelsPerPoint();
        factor = small && autoSize.factor > 0.0f && autoSize.factor < 8.0f ? autoSize.factor : 1.0f;
    }
    layoutFactor = factor;
    scale = designed * factor;
    large = factor > 1.0f;
    LayoutBelow(Object(), bounds);
}

void UIRoot::LayoutBelow(SceneObject& node, const ScreenRect& parentRect) {
    for (SceneObject* child : node.Children()) {
        ScreenRect rect = parentRect;
        // Looked up once: a fast-forwarded replay lays the interface out
        // every frame, and the look-up is most of what that costs.
        Widget* const w = child->GetBehaviour<Widget>();
        if (w) {
            w->rect = w->Place(parentRect, scale, large);
            if (w->minTargetPoints > 0.0f) FitTarget(w->rect, w->minTargetPoints);
            w->layoutScale = scale;
            // Kept from before the bleed: children are placed in the unextended rectangle, so a
            // bleeding widget reaches into the insets without moving them.
            rect = w->rect;
            if (w->bleeds) {
                // An edge within half a pixel of the safe area's edge counts as lying on it: with
                // a left inset of 40, an edge at 40.3 moves to 0, one at 41 stays.
                auto on = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
                if (on(rect.x0, bounds.x0)) w->rect.x0 = screen.x0;
                if (on(rect.y0, bounds.y0)) w->rect.y0 = screen.y0;
                if (on(rect.x1, bounds.x1)) w->rect.x1 = screen.x1;
                if (on(rect.y1, bounds.y1)) w->rect.y1 = screen.y1;
            }
        }
        // Runs once this widget's rectangle is final and before its children are placed, so what
        // it changes below takes effect in the same pass.
        if (w && w->arrange) w->arrange(*this, rect);
        // Inactive branches are laid out too: a panel shown later this frame
        // must not hit-test with last week's rectangle.
        LayoutBelow(*child, rect);
    }
}

void UIRoot::FitTarget(ScreenRect& r, float minPoints) const {
    const float ppp = PixelsPerPoint();
    const float least = minPoints * ppp;
    auto grow = [least](float& lo, float& hi) {
        if (hi - lo >= least) return;
        const float mid = (lo + hi) * 0.5f;
        lo = mid - least * 0.5f;
        hi = mid + least * 0.5f;
    };
    grow(r.x0, r.x1);
    grow(r.y0, r.y1);
    // Pushed back inside the safe area, less the margin; a screen too small
    // for the margin centres the target instead.
    const float margin = TargetMarginPoints * ppp;
    auto keepIn = [margin](float& lo, float& hi, float min, float max) {
        // With a margin of 16 in bounds from 0 to 1000, 5 to 93 shifts by 11 to 16 to 104. The low
        // edge is tried first; if the shifted span still breaks either margin it does not fit and
        // is centred.
        const float shift = lo < min + margin ? min + margin - lo : (hi > max - margin ? max - margin - hi : 0.0f);
        lo += shift;
        hi += shift;
        if (lo < min + margin || hi > max - margin) {
            const float mid = (min + max) * 0.5f, half = (hi - lo) * 0.5f;
            lo = mid - half;
            hi = mid + half;
        }
    };
    keepIn(r.x0, r.x1, bounds.x0, bounds.x1);
    keepIn(r.y0, r.y1, bounds.y0, bounds.y1);
}

void UIRoot::CollectGraphics(SceneObject& node, std::vector<Graphic*>& out) const {
    for (SceneObject* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        for (const auto& b : child->Behaviours()) {
            auto* g = BehaviourAs<Graphic>(b.get());
            // The widget test here is what lets callers use GetWidget() without a null check.
            if (g && g->enabled && !g->IsDestroyPending() && g->GetWidget()) out.push_back(g);
        }
        CollectGraphics(*child, out);
    }
}

void UIRoot::BuildDrawList(int screenWidth, int screenHeight, UIDrawList& out) {
    Layout(screenWidth, screenHeight);
    // Reset comes before the early return, so a hidden or disabled root gives an empty list of the
    // right size instead of the previous contents.
    out.Reset(screenWidth, screenHeight, scale);
    if (!Object().ActiveInHierarchy() || !enabled) return;
    scratch.clear();
    CollectGraphics(Object(), scratch);
    for (Graphic* g : scratch) {
        const Widget* w = g->GetWidget();
        if (w->Rect().Width() <= 0.0f || w->Rect().Height() <= 0.0f) continue;
        g->AppendDraw(out, *w);
    }
    AppendFocusRing(out);
}

UIDrawList UIRoot::BuildDrawList(int screenWidth, int screenHeight) {
    UIDrawList list;
    BuildDrawList(screenWidth, screenHeight, list);
    return list;
}

Graphic* UIRoot::HitTest(Vec2 p) {
    if (!Object().ActiveInHierarchy() || !enabled) return nullptr;
    scratch.clear();
    CollectGraphics(Object(), scratch);
    for (auto it = scratch.rbegin(); it != scratch.rend(); ++it) {
        Graphic* g = *it;
        if (g->hitTarget && g->GetWidget()->Rect().Contains(p)) return g;
    }
    return nullptr;
}

Button* UIRoot::ButtonAt(Vec2 p) {
    Graphic* hit = HitTest(p);
    if (!hit) return nullptr;
    // Stops short of the root's own object. Whether the button is interactable is not asked here,
    // so one that is not still takes the press rather than letting a button further up have it.
    for (SceneObject* o = &hit->Object(); o && o != &Object(); o = o->Parent()) {
        for (const auto& b : o->Behaviours()) {
            auto* button = BehaviourAs<Button>(b.get());
            if (button && button->enabled && !button->IsDestroyPending()) return button;
        }
    }
    return nullptr;
}

UIRoot::Pointer* UIRoot::FindPointer(int id) {
    for (Pointer& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void UIRoot::Press(int id, Vec2 p) {
    // A second "began" for a finger we still track means we missed its end.
    std::erase_if(pointers, [id](const Pointer& ptr) { return ptr.id == id; });
    Button* button = ButtonAt(p);
    if (button && !Settled(*button)) button = nullptr;
    // Recorded even with no button: the pointer then counts as down, which holds back hovering for
    // the mouse, and its release clicks nothing.
    pointers.push_back({id, Ref<Button>(button), p});
}

namespace {

// The screens up now, in drawing order: every active focus group. A button
// outside every group (an offer that comes and goes on a screen) goes with
// the group drawn last before it: the screen it sits on.
void CollectScreens(SceneObject& node, bool inGroup, FocusGroup*& under, std::vector<FocusGroup*>& out,
                    std::vector<std::pair<const Button*, const FocusGroup*>>& strays) {
    // `under` is passed by reference and carries the last group found across branches, while
    // `inGroup` ends with its own branch. For a menu group followed by a loose button, the button
    // is paired with the menu; a loose button ahead of the first group is not recorded.
    for (SceneObject* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        bool grouped = inGroup;
        if (auto* g = child->GetBehaviour<FocusGroup>(); g && g->enabled && !g->IsDestroyPending()) {
            out.push_back(g);
            under = g;
            grouped = true;
        } else if (!inGroup && under) {
            // (Looked for only here: most buttons are in a group.)
            if (auto* b = child->GetBehaviour<Button>()) strays.emplace_back(b, under);
        }
        CollectScreens(*child, grouped, under, out, strays);
    }
}

}  // namespace

void UIRoot::NoteScreens() {
    std::vector<FocusGroup*>& up = groupScratch;
    up.clear();
    strays.clear();
    FocusGroup* under = nullptr;
    CollectScreens(Object(), false, under, up, strays);
    shownScratch.clear();
    for (FocusGroup* g : up) {
        // On the very first look a group gets a time far in the past and is settled at once; later
        // newcomers start at the current input time. A group already listed keeps its time, and
        // one that went down is left out, so it starts afresh when it returns.
        double since = lookedOnce ? inputTime : -1.0e9;
        for (const ShownScreen& s : shown)
            if (s.group.Get() == g) since = s.since;
        shownScratch.push_back({Ref<FocusGroup>(g), since});
    }
    shown.swap(shownScratch);
    lookedOnce = true;
}

void UIRoot::SettleScreens() {
    NoteScreens();
    for (ShownScreen& s : shown) s.since = -1.0e9;
}

bool UIRoot::Settled(const Button& button) const {
    const FocusGroup* group = nullptr;
    for (const SceneObject* o = &button.Object(); o && !group; o = o->Parent()) group = o->GetBehaviour<FocusGroup>();
    for (const auto& [stray, strayGroup] : strays)
        if (!group && stray == &button) group = strayGroup;
    if (!group) return true;
    // A screen first seen at 10.0 refuses a press at 10.2 and takes one at 10.3. The small
    // allowance covers frame times whose sum falls just short of the limit.
    for (const ShownScreen& s : shown)
        if (s.group.Get() == group) return inputTime - s.since >= SettleSeconds - 1e-6;
    // Not seen up yet: it came up after the last look, this very frame.
    return !lookedOnce;
}

void UIRoot::Move(int id, Vec2 p) {
    if (Pointer* ptr = FindPointer(id)) ptr->position = p;
}

void UIRoot::Release(int id, Vec2 p, bool canClick) {
    Pointer* ptr = FindPointer(id);
    if (!ptr) return;
    // Copied out because erasing the entry invalidates `ptr`. The entry goes even when nothing is
    // clicked, and before Click() runs, so code called from there finds the pointer already up.
    Ref<Button> pressed = ptr->pressed;
    std::erase_if(pointers, [id](const Pointer& q) { return q.id == id; });
    Button* button = pressed.Get();
    if (!canClick || !button || !button->Object().ActiveInHierarchy()) return;
    if (ButtonAt(p) == button) button->Click();
}

void UIRoot::ProcessInput(const InputSnapshot& input, float seconds) {
    if (std::isfinite(seconds) && seconds > 0.0f) inputTime += seconds;
    Layout(input.screenWidth, input.screenHeight);
    // Must come before the presses: a screen that came up since the last frame gets this frame's
    // time and refuses them.
    NoteScreens();
    for (const Touch& t : input.touches) {
        switch (t.phase) {
            case TouchPhase::Began: Press(t.fingerId, t.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: Move(t.fingerId, t.position); break;
            case TouchPhase::Ended: Release(t.fingerId, t.position, true); break;
            case TouchPhase::Canceled: Release(t.fingerId, t.position, false); break;
        }
    }
    // Down and up in one frame is a whole click; the host may report the end of
    // a hold either by mouseUp or by the button no longer being held.
    if (input.mouseDown) {
        Press(MousePointerId, input.mousePosition);
    } else if (input.mouseHeld) {
        Move(MousePointerId, input.mousePosition);
    }
    if (input.mouseUp || !input.mouseHeld) Release(MousePointerId, input.mousePosition, true);
    bool pointerPressed = input.mouseDown;
    for (const Touch& t : input.touches) pointerPressed = pointerPressed || t.phase == TouchPhase::Began;
    // Hidden before the keys are handled, so a key in the same frame as a press finds the focus
    // hidden and starts by showing it.
    if (pointerPressed) focusShows = false;
    if (input.navigation.Any()) Navigate(input.navigation);
    // A screen a click or a key just opened is up from this frame on.
    NoteScreens();
    RefreshLooks(input);
}

void UIRoot::RefreshLooks(const InputSnapshot& input) {
    for (const Ref<Button>& b : tinted) {
        if (Button* button = b.Get()) button->pressedLook = button->hovered = false;
    }
    tinted.clear();
    for (const Pointer& p : pointers) {
        Button* button = p.pressed.Get();
        if (button && ButtonAt(p.position) == button) {
            button->pressedLook = true;
            tinted.emplace_back(button);
        }
    }
    if (input.mousePresent && input.touches.empty() && !FindPointer(MousePointerId)) {
        if (Button* button = ButtonAt(input.mousePosition); button && button->interactable) {
            button->hovered = true;
            tinted.emplace_back(button);
        }
    }
}

namespace {

// The last active group in drawing order below `node`.
void FindTopGroup(SceneObject& node, FocusGroup*& top) {
    for (SceneObject* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (auto* g = child->GetBehaviour<FocusGroup>(); g && g->enabled && !g->IsDestroyPending()) top = g;
        FindTopGroup(*child, top);
    }
}

// Looks only below `node`, so a button on the group's own object cannot take the focus.
void CollectFocusable(SceneObject& node, std::vector<Button*>& out) {
    for (SceneObject* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        if (auto* g = child->GetBehaviour<FocusGroup>(); g && g->enabled) continue;  // a screen of its own
        auto* b = child->GetBehaviour<Button>();
        const Widget* w = child->GetBehaviour<Widget>();
        if (b && w && b->enabled && b->interactable && !b->IsDestroyPending() && w->Rect().Width() > 0.0f &&
            w->Rect().Height() > 0.0f)
            out.push_back(b);
        CollectFocusable(*child, out);
    }
}

Vec2 CenterOf(const Button& b) {
    const Widget* w = b.Object().GetBehaviour<Widget>();
    return w ? w->Rect().Center() : Vec2{};
}

ScreenRect RectOf(const Button& b) {
    const Widget* w = b.Object().GetBehaviour<Widget>();
    return w ? w->Rect() : ScreenRect{};
}

// The two buttons share a row (moving left or right) or a column (moving up
// or down): their extents across the direction overlap.
bool InLine(const Button& a, const Button& b, Vec2 direction) {
    const ScreenRect ra = RectOf(a), rb = RectOf(b);
    // Strict, so touching is not enough: heights 100 to 140 and 130 to 170 share a row, 100 to 140
    // and 140 to 180 do not.
    if (direction.x != 0.0f) return std::min(ra.y1, rb.y1) > std::max(ra.y0, rb.y0);
    return std::min(ra.x1, rb.x1) > std::max(ra.x0, rb.x0);
}

// The nearest button from `from` whose centre lies that way: one in the same
// row or column first (so Right along a row of small buttons stays in the row
// rather than dropping to a big one just below), else any; the distance along
// the direction counts once, the distance across it twice, so a button
// straight ahead wins over a nearer one off to the side.
Button* Nearest(const std::vector<Button*>& buttons, Button* from, Vec2 direction) {
    const Vec2 c = CenterOf(*from);
    Button* best = nullptr;
    bool bestInLine = false;
    float bestScore = 0.0f;
    for (Button* b : buttons) {
        if (b == from) continue;
        const Vec2 d = CenterOf(*b) - c;
        const float along = d.x * direction.x + d.y * direction.y;
        // Drops buttons behind and those level with the start, less than a pixel ahead.
        if (along < 1.0f) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        const float score = along + 2.0f * across;
        const bool inLine = InLine(*from, *b, direction);
        // A button in line replaces one that is not, whatever their scores; equal scores keep the
        // earlier in the list.
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = b;
            bestInLine = inLine;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

FocusGroup* UIRoot::TopFocusGroup() {
    if (!Object().ActiveInHierarchy() || !enabled) return nullptr;
    FocusGroup* top = nullptr;
    FindTopGroup(Object(), top);
    return top;
}

std::vector<Button*> UIRoot::FocusableButtons(FocusGroup& group) {
    std::vector<Button*> out;
    // A group that is not navigable gives an empty list, which leaves pause and back as its only
    // keys.
    if (group.navigable) CollectFocusable(group.Object(), out);
    return out;
}

Button* UIRoot::FocusedButton() {
    FocusGroup* g = TopFocusGroup();
    if (!g) return nullptr;
    std::vector<Button*> buttons = FocusableButtons(*g);
    if (buttons.empty()) return nullptr;
    // Each candidate must be in the current list, so a remembered button that was hidden or
    // disabled since gives way to `first`, and that in turn to the front of the list.
    for (Button* candidate : {g->current.Get(), g->first.Get()})
        if (candidate && std::find(buttons.begin(), buttons.end(), candidate) != buttons.end()) return candidate;
    return buttons.front();
}

void UIRoot::Navigate(const NavigationPresses& presses) {
    FocusGroup* g = TopFocusGroup();
    if (!g) return;
    // Handled before a button is looked for, so pause and back work on a screen without one.
    // Pause, back, confirm and directions are tried in that order, and one frame acts on the first
    // that applies.
    if (presses.pause) {
        g->onPause.Invoke();
        return;
    }
    if (presses.back) {
        g->onBack.Invoke();
        return;
    }
    Button* current = FocusedButton();
    if (!current) return;
    const bool showed = focusShows;
    g->current = current;
    focusShows = true;
    if (presses.confirm) {
        if (showed) {
            current->Click();
        } else if (g->confirmPressesFirst) {
            Button* first = g->first.Get();
            (first && first->Object().ActiveInHierarchy() && first->interactable ? first : current)->Click();
        }
        return;
    }
    if (!showed) return;
    // Later tests override earlier ones: up and right together move right.
    Vec2 direction{};
    if (presses.up) direction = {0.0f, 1.0f};
    if (presses.down) direction = {0.0f, -1.0f};
    if (presses.left) direction = {-1.0f, 0.0f};
    if (presses.right) direction = {1.0f, 0.0f};
    if (Button* next = Nearest(FocusableButtons(*g), current, direction)) g->current = next;
}

void UIRoot::AppendFocusRing(UIDrawList& out) {
    if (!focusShows) return;
    Button* b = FocusedButton();
    if (!b) return;
    const Widget* w = b->Object().GetBehaviour<Widget>();
    if (!w) return;
    const ScreenRect r = w->Rect();
    // Draws one frame-shaped band `width` thick, starting `inset` outside the button. The side
    // quads fit between the bottom and top ones, so corners are not drawn twice.
    auto ring = [&](float inset, float width, Rgba color) {
        const float x0 = r.x0 - inset - width, y0 = r.y0 - inset - width;
        const float x1 = r.x1 + inset + width, y1 = r.y1 + inset + width;
        out.BeginItem(UIDrawKind::Image, b->Object(), {x0, y0, x1, y1}, color);
        out.AddQuad({nullptr, x0, y0, x1, y0 + width});
        out.AddQuad({nullptr, x0, y1 - width, x1, y1});
        out.AddQuad({nullptr, x0, y0 + width, x0 + width, y1 - width});
        out.AddQuad({nullptr, x1 - width, y0 + width, x1, y1 - width});
    };
    // At scale 2/3 the outer band is 4 pixels and the inner 2, so they span 2 to 6 and 0 to 2
    // pixels outside the button. At small scales the floors of 2 and 1 keep both from rounding
    // away.
    const float outer = std::max(2.0f, std::round(FocusRingWidth * scale));
    const float inner = std::max(1.0f, std::round(outer * 0.5f));
    ring(inner, outer, FocusRingColor);
    ring(0.0f, inner, FocusRingInner);
}
