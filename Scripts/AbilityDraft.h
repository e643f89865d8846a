#pragma once
// The screen between rooms, and the pool of power-ups it offers.
//
// After a cleared room that is not the last, the game manager puts the run in
// its Draft state and calls Show(): a dark full-screen panel with a heading and
// three cards, each an ability the hero may still take, drawn at random without
// repeats. Pressing a card applies its ability to the hero, hides the screen and
// tells the game manager, which starts the next room. The panel and its three
// cards are built once, in the creation step, below this behaviour's own widget
// (any widget parent will do), and reused for every draft.

#include <vector>

#include "Scripts/AbilityDef.h"
#include "platform/core/Behaviour.h"

class AbilityDraft : public Behaviour {
public:
    // The power-up record; it lives in its own file.
    using AbilityDef = ::AbilityDef;

    static constexpr int PoolSize = 12;

    // The twelve power-ups in their fixed order, as fresh records on every call.
    static std::vector<AbilityDef> BuildPool();
};
