#pragma once
// One frame of the game as a host draws it: the camera's background, the
// world pass and the UI pass over it (the pause panel is one of the game's
// screens), batched and ready for GlRenderer::Render. The desktop and web hosts both
// draw through here, so they show the same picture.
//
//   SceneFrame frame;                        // kept for the whole run
//   frame.Build(scene, camera, uiRoot, width, height);
//   renderer.Render(frame.List(), width, height);

#include "platform/render/DrawList.h"
#include "platform/render/TexturePacker.h"
#include "platform/render/UiPass.h"
#include "platform/render/WorldPass.h"

class Camera;
class EffectsLayer;
class FontLibrary;
class Scene;
class UIRoot;

class SceneFrame {
public:
    // `camera` and `uiRoot` may be null (no world: black; no UI). `fonts` is
    // the library for world text (FontLibrary::Default() when null).
    void Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height,
               FontLibrary* fonts = nullptr);

    // The same with the effects over it (null: none): the world drawn with
    // `world`'s shake and outlines, the layer's world part over the world,
    // its edge glows and banner over that, and its coins over the UI.
    void Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height, FontLibrary* fonts,
               const EffectsLayer* effects, const WorldPass::Options* world);

    DrawList& List() { return list; }
    const DrawList& List() const { return list; }
    const TexturePacker& Packer() const { return packer; }

private:
    DrawList list;
    TexturePacker packer;
    UiPass ui;
};
