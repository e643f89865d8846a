#include "platform/ui/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/InputSnapshot.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widget.h"

float UIRoot::ScaleFor(int screenWidth, int screenHeight) {
    const float w = static_cast<float>(std::max(screenWidth, 1));
    const float h = static_cast<float>(std::max(screenHeight, 1));
    return std::min(w / ReferenceWidth, h / ReferenceHeight);
}

void UIRoot::Update() {
    if (handleInput) ProcessInput(Input());
}

void UIRoot::Layout(int screenWidth, int screenHeight) {
    const float w = static_cast<float>(std::max(screenWidth, 0));
    const float h = static_cast<float>(std::max(screenHeight, 0));
    auto clean = [](float inset) { return std::isfinite(inset) && inset > 0.0f ? inset : 0.0f; };
    ScreenInsets in{clean(safeArea.left), clean(safeArea.right), clean(safeArea.top), clean(safeArea.bottom)};
    if (in.left + in.right > w - 1.0f) in.left = in.right = 0.0f;
    if (in.top + in.bottom > h - 1.0f) in.top = in.bottom = 0.0f;
    bounds = {in.left, in.bottom, w - in.right, h - in.top};
    screen = {0.0f, 0.0f, w, h};
    scale = ScaleFor(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()));
    LayoutBelow(Object(), bounds);
}

void UIRoot::LayoutBelow(SceneObject& node, const ScreenRect& parentRect) {
    for (SceneObject* child : node.Children()) {
        ScreenRect rect = parentRect;
        if (Widget* w = child->GetBehaviour<Widget>()) {
            w->rect = w->Place(parentRect, scale);
            w->layoutScale = scale;
            rect = w->rect;
            if (w->bleeds) {
                auto on = [](float a, float b) { return std::fabs(a - b) < 0.5f; };
                if (on(rect.x0, bounds.x0)) w->rect.x0 = screen.x0;
                if (on(rect.y0, bounds.y0)) w->rect.y0 = screen.y0;
                if (on(rect.x1, bounds.x1)) w->rect.x1 = screen.x1;
                if (on(rect.y1, bounds.y1)) w->rect.y1 = screen.y1;
            }
        }
        // Inactive branches are laid out too: a panel shown later this frame
        // must not hit-test with last week's rectangle.
        LayoutBelow(*child, rect);
    }
}

void UIRoot::CollectGraphics(SceneObject& node, std::vector<Graphic*>& out) const {
    for (SceneObject* child : node.Children()) {
        if (!child->ActiveInHierarchy()) continue;
        for (const auto& b : child->Behaviours()) {
            auto* g = dynamic_cast<Graphic*>(b.get());
            if (g && g->enabled && !g->IsDestroyPending() && g->GetWidget()) out.push_back(g);
        }
        CollectGraphics(*child, out);
    }
}

void UIRoot::BuildDrawList(int screenWidth, int screenHeight, UIDrawList& out) {
    Layout(screenWidth, screenHeight);
    out.Reset(screenWidth, screenHeight, scale);
    if (!Object().ActiveInHierarchy() || !enabled) return;
    scratch.clear();
    CollectGraphics(Object(), scratch);
    for (Graphic* g : scratch) {
        const Widget* w = g->GetWidget();
        if (w->Rect().Width() <= 0.0f || w->Rect().Height() <= 0.0f) continue;
        g->AppendDraw(out, *w);
    }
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
    for (SceneObject* o = &hit->Object(); o && o != &Object(); o = o->Parent()) {
        for (const auto& b : o->Behaviours()) {
            auto* button = dynamic_cast<Button*>(b.get());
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
    pointers.push_back({id, Ref<Button>(ButtonAt(p)), p});
}

void UIRoot::Move(int id, Vec2 p) {
    if (Pointer* ptr = FindPointer(id)) ptr->position = p;
}

void UIRoot::Release(int id, Vec2 p, bool canClick) {
    Pointer* ptr = FindPointer(id);
    if (!ptr) return;
    Ref<Button> pressed = ptr->pressed;
    std::erase_if(pointers, [id](const Pointer& q) { return q.id == id; });
    Button* button = pressed.Get();
    if (!canClick || !button || !button->Object().ActiveInHierarchy()) return;
    if (ButtonAt(p) == button) button->Click();
}

void UIRoot::ProcessInput(const InputSnapshot& input) {
    Layout(input.screenWidth, input.screenHeight);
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
