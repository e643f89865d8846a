#pragma once
// The settings screen, reached from the title screen and from the pause
// panel: "Settings" over a list of switches, each a button that reads its
// state and changes it when pressed ("Sound: On", "Music: 75 %", "Effects:
// 100 %", "Vibration: On" where the device can vibrate, "Text: Auto", "Stick:
// Short", "Stick side: Left", "Stick: Floating", "Motion: Full", "Outlines:
// Off"), and "Back", which
// (like Escape or B) returns to the screen it was opened from.
//
// The switches are laid out afresh at every layout: one column in the
// designed rows while they fit, else as many columns as the screen's height
// and the interface size ask for, every row at least a thumb's height.
// A new switch is one MakeSwitch line in Build().
//
// Every change is saved at once (GameSettings) and applied at once: the
// master gain of the sound output, the music's and the effects' levels, the
// interface size of the UI root, the on-screen stick's travel, side and base.
// The start step applies what was saved, so a
// restart comes back as the player left it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/GameSettings.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Button;
class Joystick;
class SceneObject;
class Text;
class UIRoot;
struct ScreenRect;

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
    Text* MotionLabel() const { return motionLabel.Get(); }
    Text* OutlinesLabel() const { return outlinesLabel.Get(); }

    static std::string SoundText(bool on) { return on ? "Sound: On" : "Sound: Off"; }
    static std::string VibrationText(bool on) { return on ? "Vibration: On" : "Vibration: Off"; }
    static std::string TextSizeText(bool large) { return large ? "Text: Large" : "Text: Standard"; }
    static std::string TextSizeText(TextSize size) {
        return size == TextSize::Auto ? "Text: Auto" : TextSizeText(size == TextSize::Large);
    }
    static std::string StickText(bool longStick) { return longStick ? "Stick: Long" : "Stick: Short"; }
    static std::string StickSideText(bool right) { return right ? "Stick side: Right" : "Stick side: Left"; }
    static std::string StickBaseText(bool fixed) { return fixed ? "Stick: Fixed" : "Stick: Floating"; }
    static std::string MotionText(bool reduced) { return reduced ? "Motion: Reduced" : "Motion: Full"; }
    static std::string OutlinesText(bool on) { return on ? "Outlines: On" : "Outlines: Off"; }
    // "Music: Off", "Music: 25 %", ...
    static std::string LevelText(const char* what, int percent) {
        return std::string(what) + (percent <= 0 ? ": Off" : ": " + std::to_string(percent) + " %");
    }

    // The label of the switch named `name` ("SoundSwitch"), or null.
    Text* SwitchLabel(std::string_view name) const;

    // A switch named `name` at the end of the list, reading `reads` and
    // running `change` (then applying and re-reading every setting) when
    // pressed; offered only while `offered` says so, when given. Its label,
    // or null when the screen was not built.
    Text* MakeSwitch(const char* name, std::function<std::string()> reads, std::function<void()> change,
                     std::function<bool()> offered = {});

protected:
    void Awake() override;
    void Start() override;

private:
    // One switch: its label, what it reads now, and whether it is offered.
    struct Switch {
        Ref<Text> label;
        std::function<std::string()> reads;
        std::function<bool()> offered;
    };

    void Build();
    void Refresh();
    void Back();
    // Places the title, the offered switches and "Back" inside `content`.
    void Arrange(const UIRoot& root, const ScreenRect& content);

    std::vector<Switch> switches;
    Ref<SceneObject> panel;
    Ref<Text> title;
    Ref<Button> backButton;
    Ref<Text> soundLabel;
    Ref<Text> vibrationLabel;
    Ref<Text> textLabel;
    Ref<Text> stickLabel;
    Ref<Text> musicLabel;
    Ref<Text> effectsLabel;
    Ref<Text> motionLabel;
    Ref<Text> outlinesLabel;
    bool fromPause = false;
};
