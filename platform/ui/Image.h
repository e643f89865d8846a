#pragma once
// An image widget: a sprite over the widget's whole rectangle, multiplied by
// `color`.
//
// Modes:
// - Simple: the sprite stretched over the rectangle.
// - Sliced: nine-slice by the sprite's border. The game's sprites carry no
//   border, so this draws exactly like Simple.
// - Filled: filled horizontally from the left: only the left `fillAmount`
//   (0..1, clamped) of the rectangle and of the sprite is drawn.
//
// Without a sprite the rectangle is drawn in plain `color`; a destroyed sprite
// draws nothing. On a Button's object the colour also takes the button's
// pressed or hovered tint.

#include "platform/image/Sprite.h"
#include "platform/ui/Graphic.h"

enum class ImageType { Simple, Sliced, Filled };

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;

private:
    void AppendDraw(UIDrawList& list, const Widget& widget) override;
};
