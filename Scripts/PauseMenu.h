#pragma once
// Pausing a run, and leaving one.
//
// During Playing a pause button ("PauseButton", two bars, at the top right
// below the coin counter) shows; it, Escape, P and a pad's Start pause the
// game through GameManager::Pause. While paused the world is not stepped and
// this screen shows its panel over the frozen arena: "Paused", "Resume",
// "Settings", "Quit run" (and "Tap Resume to play on" when the player had
// left the window or tab). Resume, Escape, P or Start play on. "Quit run" asks
// first ("Quit", "Keep playing"); quitting banks the run as a loss does and
// goes back to the title screen.
//
// The panel shows only while GameManager says the game is paused, which it is
// only in Playing: never over the draft or the end panel.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Button;
class SceneObject;
class SettingsMenu;
class Text;

class PauseMenu : public Behaviour {
public:
    static constexpr Vec2 PauseButtonSize{64.0f, 64.0f};  // UI units
    // The pause button's top-right corner, in fractions of the screen: under
    // the coin counter's right end, clear of the top strip's texts.
    static constexpr Vec2 PauseButtonCorner{0.98f, 0.89f};
    static constexpr Rgba DimColor{0.0f, 0.0f, 0.0f, 0.55f};
    static constexpr Rgba ButtonColor{0.12f, 0.14f, 0.12f, 0.65f};

    Ref<SettingsMenu> settingsMenu;

    // Shows the panel (with the "play on" hint when `away`); GameManager calls
    // these as it pauses and resumes.
    void Show(bool away);
    void Hide();

    SceneObject* PauseButtonRoot() const { return inPlay.Get(); }
    Button* PauseButton() const { return pauseButton.Get(); }
    SceneObject* Panel() const { return panel.Get(); }
    SceneObject* QuitPanel() const { return quitPanel.Get(); }
    Text* Hint() const { return hint.Get(); }
    bool IsShown() const;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Build();
    void BuildPauseButton();
    void BuildPanel();
    void BuildQuitPanel();
    void ShowQuitPanel(bool show);

    Ref<SceneObject> inPlay;
    Ref<Button> pauseButton;
    Ref<SceneObject> panel;
    Ref<Text> hint;
    Ref<SceneObject> quitPanel;
};
