/*
 * Each builder creates a child object in its parent's own scene, adds the behaviours that draw it
 * or take clicks, and returns a pointer for the caller to adjust further. MakeButton gets its
 * caption from MakeText. Panels and captions are stretched, so they follow their parent's
 * rectangle. Nothing is kept here between calls.
 */
#include "Scripts/UIHelper.h"

#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

Text* UIHelper::MakeText(SceneObject& parent, const std::string& content, int size, Rgba color, TextAnchor anchor) {
    SceneObject* obj = parent.GetScene().CreateObject("Text", &parent);
    Text* label = obj->AddBehaviour<Text>();
    label->text = content;
    label->fontSize = size;
    label->color = color;
    label->alignment = anchor;
    // A null library is the platform's default font.
    label->font = nullptr;
    label->hitTarget = false;
    return label;
}

void Place(SceneObject& obj, Vec2 anchorMin, Vec2 anchorMax) { Widget::Of(obj).SetAnchors(anchorMin, anchorMax); }

SceneObject* MakeScreenPanel(SceneObject& screenRoot, const char* name, SpritePtr backdrop) {
    Widget::Of(screenRoot).Stretch();
    SceneObject* panel = screenRoot.GetScene().CreateObject(name, &screenRoot);
    Widget& w = Widget::Of(*panel);
    w.Stretch();
    w.bleeds = true;
    Image* bg = panel->AddBehaviour<Image>();
    bg->sprite = std::move(backdrop);
    bg->type = ImageType::Simple;
    return panel;
}

Button* UIHelper::MakeButton(SceneObject& parent, const std::string& label, int fontSize, Rgba bg,
                             std::function<void()> onClick) {
    SceneObject* obj = parent.GetScene().CreateObject("Button", &parent);
    Image* image = obj->AddBehaviour<Image>();
    image->sprite = SpriteFactory::RoundedRect(bg, ButtonTexWidth, ButtonTexHeight, ButtonCorner);
    // Slicing keeps the rounded corners in shape when the button's box is not 2:1 like the 128 x
    // 64 texture.
    image->type = ImageType::Sliced;
    Button* button = obj->AddBehaviour<Button>();
    // An empty function is left out, so a click never calls it; the caller can still add callbacks
    // to the returned button.
    if (onClick) button->onClick.Add(std::move(onClick));
    Text* caption = MakeText(*obj, label, fontSize, SpriteFactory::InkDark, TextAnchor::MiddleCenter);
    Widget::Of(caption->Object()).Stretch();
    return button;
}
