/*
 * Fills two flat arrays, items and quads, where each item records the index of its first quad and
 * a count that grows as quads are appended.
 */
#include "platform/ui/UIDrawList.h"

void UIDrawList::Reset(int width, int height, float s) {
    items.clear();
    quads.clear();
    screenWidth = width;
    screenHeight = height;
    scale = s;
}

UIDrawItem& UIDrawList::BeginItem(UIDrawKind kind, const SceneObject& object, const ScreenRect& rect, Rgba color) {
    UIDrawItem item;
    item.kind = kind;
    item.object = &object;
    item.rect = rect;
    item.color = color;
    item.firstQuad = static_cast<std::uint32_t>(quads.size());
    items.push_back(item);
    // Valid until the next BeginItem, which may reallocate.
    return items.back();
}

void UIDrawList::AddQuad(const UIQuad& quad) {
    quads.push_back(quad);
    if (!items.empty()) ++items.back().quadCount;
}
