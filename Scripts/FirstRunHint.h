#pragma once
// How to play, told once: until the player has moved and then fired a volley
// for the first time on this device, the first room of a run shows, in the
// stick's strip, how to move and shoot with what he is playing with:
//   touch               "Drag here to move" / "Let go to shoot"
//   keyboard and mouse  "WASD or arrows to move · stand still to shoot"
//   a game pad          "Left stick to move · let go to shoot"
// Once done, DoneKey is kept and the hint never shows again. It takes no
// press: everything beneath it works as before.
//
// Built in the creation step below this behaviour's own widget (stretched
// over its parent), hidden until a run is in play in room 1.

#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class SceneObject;
class Text;

class FirstRunHint : public Behaviour {
public:
    static constexpr std::string_view DoneKey = "mossglade_hint_done";
    static constexpr const char* TouchMove = "Drag here to move";
    static constexpr const char* TouchShoot = "Let go to shoot";
    static constexpr const char* KeysHint = "WASD or arrows to move \u00b7 stand still to shoot";
    static constexpr const char* PadHint = "Left stick to move \u00b7 let go to shoot";

    enum class Device { Touch, Keys, Pad };

    // The player moved and fired here before (the kept key).
    static bool Done();

    bool IsShown() const;
    Device ShownFor() const { return device; }
    SceneObject* Panel() const { return panel.Get(); }
    Text* FirstLine() const { return first.Get(); }
    Text* SecondLine() const { return second.Get(); }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Build();
    void FollowDevice();
    void Place();
    void Finish();

    Ref<SceneObject> panel;
    Ref<Text> first;
    Ref<Text> second;
    Device device = Device::Keys;
    bool deviceKnown = false;
    bool moved = false;
    int volleysBeforeStill = -1;  // volleys fired when the hero first moved
    bool done = false;             // finished in this game (the key may not save)
};
