#include "platform/compose/GameComposition.h"

#include "Scripts/AbilityDraft.h"
#include "Scripts/ArenaView.h"
#include "Scripts/CameraFollow.h"
#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/ContinueOffer.h"
#include "Scripts/FirstRunHint.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/HurtPulse.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MusicDirector.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SettingsMenu.h"
#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MusicPlayer.h"
#include "platform/core/Scene.h"
#include "platform/core/InputSnapshot.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

// A full-screen widget under the UI root that one screen builds itself into.
SceneObject* ScreenWidget(Scene& scene, SceneObject* uiRoot, const char* name) {
    SceneObject* obj = scene.CreateObject(name, uiRoot);
    Widget::Of(*obj).Stretch();
    return obj;
}

Button* FirstButtonBelow(SceneObject& node) {
    for (SceneObject* child : node.Children()) {
        if (auto* b = child->GetBehaviour<Button>()) return b;
        if (Button* below = FirstButtonBelow(*child)) return below;
    }
    return nullptr;
}

// Keys and pads work a designed screen through a focus group on its panel.
FocusGroup* AddFocus(SceneObject* panel, Button* first) {
    if (!panel) return nullptr;
    auto* group = panel->AddBehaviour<FocusGroup>();
    group->first = first ? first : FirstButtonBelow(*panel);
    return group;
}

}  // namespace

ComposedGame ComposeGame(Scene& scene, const SoundClips& clips) {
    ComposedGame game;

    auto* gm = scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    auto* rooms = scene.CreateObject("RoomManager")->AddBehaviour<RoomManager>();
    game.gameManager = gm;
    game.roomManager = rooms;

    SceneObject* heroObj = scene.CreateObject("Player");
    heroObj->SetPosition({GameManager::SpawnX, GameManager::SpawnY, 0.0f});
    auto* hero = heroObj->AddBehaviour<PlayerController>();
    game.hero = hero;

    scene.CreateObject("Arena")->AddBehaviour<ArenaView>();

    SceneObject* camObj = scene.CreateObject("Main Camera");
    game.camera = camObj->AddBehaviour<Camera>();
    camObj->AddBehaviour<CameraFollow>()->target = heroObj;

    SceneObject* uiObj = scene.CreateObject("UIRoot");
    game.uiRoot = uiObj->AddBehaviour<UIRoot>();
    // Drawn in this order, later over earlier. The stick comes first: it works
    // in every state, so a press on a draft card or an end-panel button in the
    // left of the screen shows it too, and then the panel covers it instead of
    // the stick covering the card's text. In play nothing else sits where it is.
    SceneObject* stickObj = ScreenWidget(scene, uiObj, "Joystick");
    game.joystick = stickObj->AddBehaviour<Joystick>();
    game.hud = ScreenWidget(scene, uiObj, "HUD")->AddBehaviour<HUD>();
    // Over the HUD and the stick, under every screen that covers the arena.
    game.hint = ScreenWidget(scene, uiObj, "FirstRunHint")->AddBehaviour<FirstRunHint>();
    game.mainMenu = ScreenWidget(scene, uiObj, "MainMenu")->AddBehaviour<MainMenu>();
    // The way back into a kept run: shows nothing until a run is offered.
    game.continueOffer = ScreenWidget(scene, uiObj, "ContinueOffer")->AddBehaviour<ContinueOffer>();
    game.continueOffer->Attach(*game.mainMenu);
    game.draft = ScreenWidget(scene, uiObj, "AbilityDraft")->AddBehaviour<AbilityDraft>();
    // Beside the designed screens: the pause panel (with the pause button
    // shown in play) and the settings, over everything else.
    game.pauseMenu = ScreenWidget(scene, uiObj, "PauseMenu")->AddBehaviour<PauseMenu>();
    game.settings = ScreenWidget(scene, uiObj, "SettingsMenu")->AddBehaviour<SettingsMenu>();
    hero->joystick = game.joystick;
    game.settings->uiRoot = game.uiRoot;
    game.settings->joystick = game.joystick;
    game.pauseMenu->settingsMenu = game.settings;
    game.mainMenu->settingsMenu = game.settings;
    // Enter on the title starts a run at once; a draft's cards and the end
    // panel's buttons show the focus first.
    if (FocusGroup* title = AddFocus(game.mainMenu->Panel(), game.mainMenu->PlayButton()))
        title->confirmPressesFirst = true;
    AddFocus(game.draft->Panel(), nullptr);
    AddFocus(game.hud->EndPanel(), nullptr);

    SceneObject* soundObj = scene.CreateObject("SoundManager");
    auto* sound = soundObj->AddBehaviour<SoundManager>();
    for (const SoundCueInfo& c : SoundCues) sound->ClipFor(c.cue) = clips[c.cue];
    game.sound = sound;

    gm->roomManager = game.roomManager;
    gm->hud = game.hud;
    gm->draft = game.draft;
    gm->mainMenu = game.mainMenu;
    gm->player = game.hero;
    gm->pauseMenu = game.pauseMenu;

    scene.CreateObject("HurtPulse")->AddBehaviour<HurtPulse>();
    scene.CreateObject("Music")->AddBehaviour<MusicDirector>();
    return game;
}

void ResetGameStatics() {
    EnemyBase::ResetForTests();
    Projectile::ResetForTests();
    DamageNumber::ResetForTests();
    PlayerController::ResetForTests();
    SoundManager::ResetForTests();
    AudioOutput::Music().Reset();
}

