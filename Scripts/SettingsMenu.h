#pragma once
// The settings screen, reached from the title screen and from the pause
// panel: "Settings" over a list of switches, each a button that reads its
// state and flips it when pressed ("Sound: On", "Music: 75 %", "Effects:
// 100 %", "Vibration: On" where the device can vibrate, "Text: Standard",
// "Stick: Short"), and "Back", which
// (like Escape or B) returns to the screen it was opened from.
//
// Every change is saved at once (GameSettings) and applied at once: the
// master gain of the sound output, the music's and the effects' levels, the interface size of the UI root, the
// on-screen stick's travel. The start step applies what was saved, so a
// restart comes back as the player left it.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Button;
class Joystick;
class SceneObject;
class Text;
class UIRoot;

class SettingsMenu : public Behaviour {
public:
    // Opaque: the title or the pause panel beneath would otherwise show through its rows.
    static constexpr Rgba PanelColor{0.1f, 0.16f, 0.1f, 1.0f};

    Ref<UIRoot> uiRoot;
    Ref<Joystick> joystick;

    // Opens the screen over the title (`fromPause` false) or the pause panel.
    void Show(bool fromPause);
    void Hide();
    bool IsShown() const;
    bool OpenedFromPause() const { return IsShown() && fromPause; }

    // Puts every saved setting into effect.
    void Apply();


    SceneObject* Panel() const { return panel.Get(); }
    // The switch buttons' labels, for tests: "Sound: On" and so on.
    Text* SoundLabel() const { return soundLabel.Get(); }
    Text* VibrationLabel() const { return vibrationLabel.Get(); }
    Text* TextLabel() const { return textLabel.Get(); }
    Text* StickLabel() const { return stickLabel.Get(); }
    Text* MusicLabel() const { return musicLabel.Get(); }
    Text* EffectsLabel() const { return effectsLabel.Get(); }

    static std::string SoundText(bool on) { return on ? "Sound: On" : "Sound: Off"; }
    static std::string VibrationText(bool on) { return on ? "Vibration: On" : "Vibration: Off"; }
    static std::string TextSizeText(bool large) { return large ? "Text: Large" : "Text: Standard"; }
    static std::string StickText(bool longStick) { return longStick ? "Stick: Long" : "Stick: Short"; }
    // "Music: Off", "Music: 25 %", ...
    static std::string LevelText(const char* what, int percent) {
        return std::string(what) + (percent <= 0 ? ": Off" : ": " + std::to_string(percent) + " %");
    }

protected:
    void Awake() override;
    void Start() override;

private:
    void Build();
    Text* MakeSwitch(SceneObject& parent, const char* name, void (*flip)());
    void Refresh();
    void Back();

    Ref<SceneObject> panel;
    Ref<Text> soundLabel;
    Ref<Text> vibrationLabel;
    Ref<Text> textLabel;
    Ref<Text> stickLabel;
    Ref<Text> musicLabel;
    Ref<Text> effectsLabel;
    bool fromPause = false;
};
