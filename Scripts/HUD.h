#pragma once
// The in-run overlay and the end-of-run panel.
//
// Along the top: the hero's health bar with its "current / max" figure, the
// room label (with a boss marker in rooms 5 and 10) and the run's coins; below
// them a boss bar that shows itself while a boss is alive. The end panel
// announces a won or lost run with the run's and the lifetime figures and
// offers "Play Again" and "Main Menu"; it is the last widget built, so it is
// drawn over the rest and takes every press inside it.
//
// Everything is built in the creation step below this behaviour's own widget
// (stretched over whatever widget parent it has). The game manager says when
// to refresh and when to show or hide the end panel; the health figure also
// follows the hero's OnHealthChanged, and the boss bar polls the enemy
// registry every frame. Every step whose widget, hero, room manager or game
// manager is missing is skipped.
//
// A record shows: when the run's best room beats the best kept before it
// began, a "New best!" ribbon sits on the end panel's top edge, a line of its
// own clear of the designed lines at every text size.
//
// Low health shows: while the hero lives below LowHealthBelow of his maximum,
// the health bar's fill pulses, dimming and brightening back LowHealthPulses
// times a second; healed to that share or above, it is plain again.

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/image/Sprite.h"

class Button;
class Image;
class SceneObject;
class Text;
class Widget;

class HUD : public Behaviour {
public:
    static constexpr Rgba PanelColor{0.12f, 0.14f, 0.12f, 0.65f};
    static constexpr Rgba HealthTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float LowHealthBelow = 0.3f;      // of the maximum
    static constexpr float LowHealthPulses = 2.0f;     // a second
    static constexpr float LowHealthDimmest = 0.55f;   // of the fill's brightness

    // RefreshHealth, RefreshRoom, RefreshCoins, in that order.
    void RefreshAll();
    void RefreshHealth();
    void RefreshRoom();
    void RefreshCoins();
    // Fills and shows the end panel; the lifetime figures are read now, after
    // the run's coins were banked.
    void ShowEndPanel(bool win, int roomsCleared, int coins);
    void HideEndPanel();

    // The widgets, for tests and tools.
    Image* HpFill() const { return hpFill.Get(); }
    Text* HpText() const { return hpText.Get(); }
    Text* RoomText() const { return roomText.Get(); }
    Text* CoinsText() const { return coinsText.Get(); }
    Image* BossFill() const { return bossFill.Get(); }
    SceneObject* BossBarRoot() const { return bossBarRoot.Get(); }
    SceneObject* EndPanel() const { return endPanel.Get(); }
    Text* EndTitle() const { return endTitle.Get(); }
    Text* EndStats() const { return endStats.Get(); }
    Button* PlayAgainButton() const { return playAgain.Get(); }
    Button* MainMenuButton() const { return mainMenu.Get(); }
    // The end panel's line saying progress is not being kept; absent until
    // there has been something to say.
    Text* SaveNotice() const { return saveNotice.Get(); }
    // The "New best!" ribbon, shown on the panel after a record.
    SceneObject* NewBestRibbon() const { return newBest.Get(); }
    static constexpr const char* NewBestText = "New best!";

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Build();
    void FollowBoss();
    void PulseWhenLow();
    SceneObject* MakePanel(SceneObject& parent, Vec2 aMin, Vec2 aMax, SpritePtr sprite);
    Image* MakeFill(SceneObject& parent, Rgba color);
    static void Stretch(Widget& rt);
    void ShowSaveNotice(SceneObject& end);
    void ShowNewBest(SceneObject& end, bool shown);
    // Keeps bestBefore as of the last moment no run was going on.
    void FollowBestBefore();

    Ref<Image> hpFill;
    Ref<Text> hpText;
    Ref<Text> roomText;
    Ref<Text> coinsText;
    Ref<Image> bossFill;
    Ref<SceneObject> bossBarRoot;
    Ref<SceneObject> endPanel;
    Ref<Text> endTitle;
    Ref<Text> endStats;
    Ref<Button> playAgain;
    Ref<Button> mainMenu;
    Ref<Text> saveNotice;
    Ref<SceneObject> newBest;
    int bestBefore = 0;  // the best room kept before this run
    bool runGoing = false;
    bool pulsing = false;
    float pulseTime = 0.0f;  // seconds since the pulse began
};
