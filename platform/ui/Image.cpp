/*
 * Draws an image as one quad over the widget's rectangle, tinted by its colour and by any Button
 * on the same object.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/Widget.h"

void Image::AppendDraw(UIDrawList& list, const Widget& widget) {
    if (sprite && sprite->IsDestroyed()) return;
    const ScreenRect& r = widget.Rect();
    Rgba tint = color;
    if (const Button* button = Object().GetBehaviour<Button>()) tint = tint * button->CurrentTint();
    UIDrawItem& item = list.BeginItem(UIDrawKind::Image, Object(), r, tint);
    item.image = this;

    // Without a sprite the quad keeps this null texture and shows plain colour.
    UIQuad quad{nullptr, r.x0, r.y0, r.x1, r.y1, 0.0f, 0.0f, 1.0f, 1.0f};
    if (sprite) {
        const Texture* tex = sprite->TexturePtr();
        const PixelRect pr = sprite->Rect();
        const float tw = tex ? static_cast<float>(tex->Width()) : 1.0f;
        const float th = tex ? static_cast<float>(tex->Height()) : 1.0f;
        quad.texture = sprite->TexturePtr();
        // The sprite's pixel rectangle becomes fractions of its texture.
        quad.u0 = pr.x / tw;
        quad.v0 = pr.y / th;
        quad.u1 = (pr.x + pr.width) / tw;
        quad.v1 = (pr.y + pr.height) / th;
    }
    if (type == ImageType::Filled) {
        // Written so that a NaN fill draws nothing rather than a broken quad.
        const float fill = fillAmount > 0.0f ? std::min(fillAmount, 1.0f) : 0.0f;
        if (fill <= 0.0f) return;
        // Rectangle and texture are cut by the same share, so the picture is cropped, not
        // squeezed: from 100 to 300, a fill of 0.25 ends at 150.
        quad.x1 = r.x0 + r.Width() * fill;
        quad.u1 = quad.u0 + (quad.u1 - quad.u0) * fill;
    }
    list.AddQuad(quad);
}
