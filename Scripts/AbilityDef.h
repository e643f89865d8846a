#pragma once
// One power-up of the draft: a key, its card's title, body text and colour, the
// effect it has on the hero and, for the one-off switches, whether it may still
// be offered. Built only by AbilityDraft::BuildPool and never changed after.
//
// The effect and the predicate are plain functions: they hold no state and
// capture nothing, so every pool shares the same ones. Both receive the hero;
// they leave him untouched when his stat block (or health, for hearty) is
// missing, so a pick never crashes a half-composed scene.

#include <string>
#include <utility>

#include "platform/core/Math.h"

class PlayerController;

class AbilityDef {
public:
    using Apply = void (*)(PlayerController& hero);
    using Available = bool (*)(const PlayerController& hero);

    AbilityDef(std::string id_, std::string title_, std::string description_, Rgba color_, Apply apply_,
               Available available_)
        : id(std::move(id_)),
          title(std::move(title_)),
          description(std::move(description_)),
          color(color_),
          apply(apply_),
          available(available_) {}

    const std::string id;
    const std::string title;
    const std::string description;
    const Rgba color;
    const Apply apply;
    // nullptr: always available.
    const Available available;

    // Whether this hero may be offered the ability: no predicate, or it holds.
    bool IsAvailableFor(const PlayerController& hero) const { return available == nullptr || available(hero); }
};
