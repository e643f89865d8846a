#pragma once
// The title screen: a full-screen sky-blue panel with the game's name, the
// tagline, "PLAY" and the player's lifetime record.
//
// Built, and shown, in the creation step below this behaviour's own widget
// (stretched over whatever widget parent it has), so it is on screen from the
// first frame. The game manager shows it at start-up and on the way back from
// the end panel, and hides it when a run starts. The record line is read from
// the store at each Show() (and RefreshRecord()) only, and stays empty until
// the first one; when progress is not being kept it has a second line saying
// why.

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Button;
class SceneObject;
class SettingsMenu;
class Text;

class MainMenu : public Behaviour {
public:
    static constexpr Rgba PanelColor{0.45f, 0.78f, 0.95f, 0.88f};

    // Opened by the "Settings" button under the record line; may be absent.
    Ref<SettingsMenu> settingsMenu;
    // Asked before PLAY starts a run; true when it took the press (a kept run
    // asks first). Unset: PLAY starts a run at once.
    std::function<bool()> beforePlay;
    // One more line under the record (why a kept run is not offered); empty
    // for none.
    std::string note;

    // Refreshes the record line and shows the panel.
    void Show();
    void Hide();
    // Reads the record line afresh (another copy of the game may have saved).
    void RefreshRecord();

    SceneObject* Panel() const { return panel.Get(); }
    Text* MetaText() const { return metaText.Get(); }
    Button* PlayButton() const { return playButton.Get(); }

protected:
    void Awake() override;

private:
    void Build();

    Ref<SceneObject> panel;
    Ref<Text> metaText;
    Ref<Button> playButton;
};
