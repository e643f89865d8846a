#pragma once
// What the world pass draws, as plain data: used by the GL renderer and by
// headless tests and the scene dump alike.

#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

struct WorldDrawItem {
    const SpriteRenderer* sprite = nullptr;  // exactly one of sprite / text is set
    const WorldText* text = nullptr;
    int sortingOrder = 0;
};

// Every active, enabled sprite renderer (with a present sprite) and world text
// in the scene, sorted by draw order; ties keep creation order.
std::vector<WorldDrawItem> CollectWorldDrawItems(const Scene& scene);
