#pragma once
// The UI pass: the UI root's draw list (UIRoot::BuildDrawList: every visible
// image and label in hierarchy order, button tints applied) appended to a
// DrawList over the world. Each widget's quads stay together as one group;
// an image without a sprite is a plain rectangle of its colour.
//
// Holds the UI's list between frames only to reuse its memory.

#include "platform/ui/UIDrawList.h"

class DrawList;
class UIRoot;

class UiPass {
public:
    void Build(UIRoot& root, DrawList& list);
    // Appends an already built UI list (tests, tools).
    static void Append(const UIDrawList& ui, DrawList& list);

private:
    UIDrawList ui;
};
