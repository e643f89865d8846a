#pragma once
// The screen between rooms, and the pool of power-ups it offers.
//
// After a cleared room that is not the last, the game manager puts the run in
// its Draft state and calls Show(): a dark full-screen panel with a heading and
// three cards, each an ability the hero may still take, drawn at random without
// repeats. Pressing a card applies its ability to the hero, hides the screen and
// tells the game manager, which starts the next room (only while the run is
// still in Draft: a hero killed by spit in flight has already ended it).
//
// The panel and its three cards are built once, in the creation step, below
// this behaviour's own widget (stretched over whatever widget parent it has),
// start hidden and are reused for every draft; Show() finds the cards and
// their labels again by name and skips any that are missing.
//
// A freshly opened draft takes no stray tap: for CardRiseTime the cards rise
// into place and their buttons are off, so a press still aimed at the last
// enemy lands on the panel and goes nowhere, and a press that began before the
// cards were ready never picks, even when it is let go over a ready card.

#include <vector>

#include "Scripts/AbilityDef.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class SceneObject;

class AbilityDraft : public Behaviour {
public:
    // The power-up record; it lives in its own file.
    using AbilityDef = ::AbilityDef;

    static constexpr int PoolSize = 12;
    static constexpr int CardCount = 3;
    // A card shows its ability's colour this far towards white.
    static constexpr float CardLighten = 0.55f;
    static constexpr Rgba PanelColor{0.1f, 0.16f, 0.1f, 0.72f};
    // Seconds from Show() until the cards take presses, and how far below
    // their places (UI units) they start rising.
    static constexpr float CardRiseTime = 0.35f;
    static constexpr float CardRiseDistance = 60.0f;

    // The twelve power-ups in their fixed order, as fresh records on every call.
    static std::vector<AbilityDef> BuildPool();

    // Draws the offer for PlayerController::Instance(), fills the cards, shows
    // the panel and plays the draft cue.
    void Show();
    // Hides the panel.
    void Hide();

    SceneObject* Panel() const { return panel.Get(); }
    bool IsShown() const;
    // Shown, and the cards have risen into place and take presses.
    bool CardsReady() const { return IsShown() && cardsPressable; }
    // The last offer, left card first; kept until the next Show().
    const std::vector<AbilityDef>& CurrentChoices() const { return currentChoices; }

protected:
    void Awake() override;
    // The cards' rise, and switching them on once it is over. A late step, so
    // the cards take presses from the frame after they are ready, whatever the
    // order of the frame steps.
    void LateUpdate() override;

private:
    friend struct AbilityDraftTestAccess;

    void Build();
    // A card was pressed. An index outside the offer does nothing at all.
    void Choose(int idx);
    // Every card's button on or off (off: presses on it go nowhere).
    void SetCardsPressable(bool pressable);
    // The cards `raise` (0 just shown .. 1 in place) of the way up.
    void PlaceCards(float raise);

    Ref<SceneObject> panel;
    std::vector<AbilityDef> currentChoices;
    double shownAt = 0.0;  // game time of the last Show()
    bool cardsPressable = false;
};
