#pragma once
// The desktop host's one call into the game: compose the whole scene before
// the first frame and say what to draw it with.
//
// What the host expects from the composition (platform/compose):
// - every scene object of the game made in `scene` (game manager, rooms, hero,
//   arena, sound manager, ...), ready for Scene::Step;
// - `camera`: the world view (orthographic size, background colour, position
//   followed by CameraFollow). Absent: the frame is cleared to black and only
//   the UI is drawn;
// - `uiRoot`: the screen-space UI root drawn over the world (the UIRoot
//   behaviour on it maps UI units to pixels and lays the widgets out for the
//   drawable size the host puts in the input snapshot). Absent: no UI;
// - the seven clips are handed over by cue name ("shoot", "hit",
//   "enemy_down", "hurt", "draft", "win", "lose"); a clip that could not be
//   loaded is null and that cue is silent.
// The host owns the window, GL context, audio device, preferences store and
// the frame loop; the composition never calls SDL or GL, so the web host
// composes the same game through the same function.

#include <map>
#include <memory>
#include <string>

#include "platform/core/Ref.h"

class AudioClip;
class Camera;
class Scene;
class SceneObject;

using SoundClips = std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>;

struct DesktopGame {
    Ref<Camera> camera;
    Ref<SceneObject> uiRoot;
};

DesktopGame ComposeDesktopGame(Scene& scene, const SoundClips& clips);
