/*
 * Ties a graphic to the Widget on its own scene object.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Widget.h"

void Graphic::Awake() { Widget::Of(Object()); }

Widget* Graphic::GetWidget() const { return Object().GetBehaviour<Widget>(); }
