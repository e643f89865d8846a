#include "platform/render/RenderQueries.h"

#include <algorithm>

std::vector<WorldDrawItem> CollectWorldDrawItems(const Scene& scene) {
    std::vector<WorldDrawItem> items;
    scene.ForEachBehaviour<SpriteRenderer>([&](const SpriteRenderer& r) {
        if (r.IsActiveAndEnabled() && IsPresent(r.sprite)) items.push_back({&r, nullptr, r.sortingOrder});
    });
    scene.ForEachBehaviour<WorldText>([&](const WorldText& t) {
        if (t.IsActiveAndEnabled() && !t.text.empty()) items.push_back({nullptr, &t, t.sortingOrder});
    });
    // Behaviours are walked in attach order, texts after sprites; a stable sort
    // by draw order keeps that order among equals.
    std::stable_sort(items.begin(), items.end(),
                     [](const WorldDrawItem& a, const WorldDrawItem& b) { return a.sortingOrder < b.sortingOrder; });
    return items;
}
