#pragma once
// What the UI pass draws, as plain data in screen pixels (x right, y up from the
// bottom-left): a list of items in drawing order, each a run of textured quads
// sharing one colour. The GL renderer draws exactly this; headless tests and
// the scene dump read it.
//
// Every quad is drawn as its texture's texels multiplied by its item's colour
// (straight alpha). A null texture means a plain rectangle of that colour (an
// image without a sprite). UVs put (0, 0) at the texture's bottom-left corner.
//
// Items point at the widgets they came from; the list is valid until the UI
// changes, so build it each frame and do not keep it.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/ScreenRect.h"

class Image;
class SceneObject;
class Text;
class Texture;

struct UIQuad {
    Texture* texture = nullptr;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

enum class UIDrawKind { Image, Text };

struct UIDrawItem {
    UIDrawKind kind = UIDrawKind::Image;
    const SceneObject* object = nullptr;
    const Image* image = nullptr;  // set for images
    const Text* text = nullptr;    // set for text labels
    ScreenRect rect;               // the widget's rectangle
    Rgba color = Rgba::White();    // applied to every quad of the item
    std::uint32_t firstQuad = 0;
    std::uint32_t quadCount = 0;
};

class UIDrawList {
public:
    void Reset(int screenWidth, int screenHeight, float scale);

    // Starts an item; quads added next belong to it.
    UIDrawItem& BeginItem(UIDrawKind kind, const SceneObject& object, const ScreenRect& rect, Rgba color);
    void AddQuad(const UIQuad& quad);

    const std::vector<UIDrawItem>& Items() const { return items; }
    const std::vector<UIQuad>& Quads() const { return quads; }
    std::span<const UIQuad> QuadsOf(const UIDrawItem& item) const {
        return std::span<const UIQuad>(quads).subspan(item.firstQuad, item.quadCount);
    }
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    float Scale() const { return scale; }

private:
    std::vector<UIDrawItem> items;
    std::vector<UIQuad> quads;
    int screenWidth = 0;
    int screenHeight = 0;
    float scale = 1.0f;
};
