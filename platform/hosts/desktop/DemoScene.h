#pragma once
// A stand-in scene for trying the renderer and host before the game's own
// composition is linked: the arena's floor, border and flowers, one of every
// character, seeds, petals and a damage number, under the game's camera.
// Kept afterwards as the renderer's visual check (`--demo`).

#include "platform/hosts/desktop/DesktopComposition.h"

DesktopGame BuildDemoScene(Scene& scene);
