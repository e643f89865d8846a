#pragma once
// The game's scene, composed before the first frame. Every host (headless,
// desktop, web) and every end-to-end test builds the same scene with
// ComposeGame and then only differs in how pixels, sound, input and saves reach
// the device.
//
// What the scene holds:
//   "GameManager"   GameManager, wired to the room manager, HUD, draft, menu, hero
//   "RoomManager"   RoomManager
//   "Player"        the hero: PlayerController (it adds its stats, health,
//                   sprite renderer and petals), joystick -> the on-screen stick
//   "Arena"         ArenaView at the origin, unrotated, unit scale
//   "Main Camera"   Camera + CameraFollow, target = the hero
//   "UIRoot"        the screen-space UI root drawn over the world, with one
//                   child widget each for "Joystick", "HUD", "FirstRunHint",
//                   "MainMenu", "ContinueOffer" (a kept run's way back, hidden until
//                   offered), "AbilityDraft", "PauseMenu" and "SettingsMenu" (later
//                   siblings are drawn over earlier ones); the title panel,
//                   the draft and the end panel are FocusGroups, so keys and
//                   pads work them
//   "SoundManager"  SoundManager holding the seven clips
//   "HurtPulse"     the vibration pulse when the hero is hurt
//   "Music"         MusicDirector: which theme the music plays
//
// Creation order is the order above, so creation steps that look for another
// object find it; start steps run on the first frame, after every creation step.

#include "platform/compose/SoundClips.h"
#include "platform/core/Ref.h"

class AbilityDraft;
class Camera;
class ContinueOffer;
class FirstRunHint;
class GameManager;
class HUD;
class Joystick;
class MainMenu;
class PauseMenu;
class SettingsMenu;
class PlayerController;
class RoomManager;
class Scene;
class SceneObject;
class SoundManager;
class UIRoot;
struct InputSnapshot;

struct ComposedGame {
    Ref<GameManager> gameManager;
    Ref<RoomManager> roomManager;
    Ref<PlayerController> hero;
    Ref<Camera> camera;
    Ref<UIRoot> uiRoot;
    Ref<HUD> hud;
    Ref<MainMenu> mainMenu;
    Ref<AbilityDraft> draft;
    Ref<Joystick> joystick;
    Ref<SoundManager> sound;
    Ref<PauseMenu> pauseMenu;
    Ref<SettingsMenu> settings;
    Ref<ContinueOffer> continueOffer;
    Ref<FirstRunHint> hint;
};

ComposedGame ComposeGame(Scene& scene, const SoundClips& clips = {});


// Forget the game's process-wide registries, pools and singletons (the enemy
// registry, the shot and popup pools, the hero and sound manager instances),
// so that tests and simulated sessions each start as a fresh launch would.
// They hold safe references, so leftovers of a scene that is gone read as
// absent anyway; clearing them keeps counts and pool sizes honest.
void ResetGameStatics();
