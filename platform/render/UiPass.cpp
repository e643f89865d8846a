/*
 * Asks the UI root for its items at the list's target size, then appends them in order, one group
 * for each item that can be seen.
 */
#include "platform/render/UiPass.h"

#include "platform/render/DrawList.h"
#include "platform/ui/UIRoot.h"

void UiPass::Build(UIRoot& root, DrawList& list) {
    root.BuildDrawList(list.TargetWidth(), list.TargetHeight(), ui);
    Append(ui, list);
}

void UiPass::Append(const UIDrawList& ui, DrawList& list) {
    for (const UIDrawItem& item : ui.Items()) {
        // A fully transparent widget is dropped before its group is opened.
        if (item.color.a <= 0.0f) continue;
        list.BeginGroup();
        for (const UIQuad& q : ui.QuadsOf(item)) {
            Texture* texture = q.texture != nullptr ? q.texture : DrawList::White();
            list.AddRect(texture, q.x0, q.y0, q.x1, q.y1, {q.u0, q.v0, q.u1, q.v1}, item.color);
        }
        list.EndGroup();
    }
}
