#pragma once
// One frame of the game as a host draws it: the camera's background, the
// world pass, the UI pass over it and, when the host is paused, its overlay,
// batched and ready for GlRenderer::Render. The desktop and web hosts both
// draw through here, so they show the same picture.
//
//   SceneFrame frame;                        // kept for the whole run
//   frame.Build(scene, camera, uiRoot, width, height, paused);
//   renderer.Render(frame.List(), width, height);

#include "platform/render/DrawList.h"
#include "platform/render/TexturePacker.h"
#include "platform/render/UiPass.h"

class Camera;
class FontLibrary;
class Scene;
class UIRoot;

class SceneFrame {
public:
    // `camera` and `uiRoot` may be null (no world: black; no UI). `fonts` is
    // the library for world text and the overlay (FontLibrary::Default() when
    // null).
    void Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height, bool paused,
               FontLibrary* fonts = nullptr);

    DrawList& List() { return list; }
    const DrawList& List() const { return list; }
    const TexturePacker& Packer() const { return packer; }

private:
    DrawList list;
    TexturePacker packer;
    UiPass ui;
};
