#pragma once
// A screen that keys and a pad can work: the buttons below this behaviour's
// object (active, enabled and interactable ones, not those of a nested group)
// take the focus in turn, and the screen's back and pause presses go to its
// events. Of several active groups, the one drawn last (the screen on top)
// takes the navigation; see UIRoot for the rules.
//
// `navigable` false: the group's buttons never take the focus (a screen in
// play, where the arrow keys walk), only back and pause reach it.

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

class Button;

class FocusGroup : public Behaviour {
public:
    // The button the focus starts on (the first button below the group when
    // absent).
    Ref<Button> first;
    // Confirm while no focus shows presses `first` at once (PLAY on the title);
    // otherwise that press only shows the focus.
    bool confirmPressesFirst = false;
    bool navigable = true;

    // Escape or B; P or Start. Nothing happens when no handler is added.
    Event onBack;
    Event onPause;

private:
    friend class UIRoot;
    Ref<Button> current;  // where the focus was last on this screen
};
