/*
 * Puts one frame together in a draw list, back to front: world, world effects, effects under the
 * UI, the UI itself and effects over it. Reset must come first and Finish last.
 */
#include "platform/render/SceneFrame.h"

#include "platform/render/Camera.h"
#include "platform/render/EffectsLayer.h"
#include "platform/render/WorldPass.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/UIRoot.h"

void SceneFrame::Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height,
                       FontLibrary* fonts) {
    Build(scene, camera, uiRoot, width, height, fonts, nullptr, nullptr);
}

void SceneFrame::Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height,
                       FontLibrary* fonts, const EffectsLayer* effects, const WorldPass::Options* world) {
    FontLibrary& library = fonts != nullptr ? *fonts : FontLibrary::Default();
    // Without a camera the frame is cleared to opaque black and holds no world.
    list.Reset(width, height, camera != nullptr ? camera->backgroundColor : Rgba{0.0f, 0.0f, 0.0f, 1.0f}, &packer);
    if (camera != nullptr) WorldPass::Build(scene, *camera, list, library, world);
    WorldPass::View view{};
    if (effects != nullptr && camera != nullptr) {
        // The layer's particles shake with the world (BuildWorld adds the offset).
        view = WorldPass::ViewOf(*camera, width, height);
        effects->BuildWorld(list, view);
    }
    // Needs no view, so edge glows and the banner can appear even without a camera.
    if (effects != nullptr) effects->BuildUnderUi(list, library, uiRoot != nullptr ? uiRoot->Scale() : 0.0f);
    if (uiRoot != nullptr) ui.Build(*uiRoot, list);
    // Repeats the camera test because view is filled in only under that condition.
    if (effects != nullptr && camera != nullptr) effects->BuildOverUi(list, view);
    list.Finish();
}
