#include "platform/render/SceneFrame.h"

#include "platform/render/Camera.h"
#include "platform/render/WorldPass.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/UIRoot.h"

void SceneFrame::Build(const Scene& scene, const Camera* camera, UIRoot* uiRoot, int width, int height,
                       FontLibrary* fonts) {
    FontLibrary& library = fonts != nullptr ? *fonts : FontLibrary::Default();
    list.Reset(width, height, camera != nullptr ? camera->backgroundColor : Rgba{0.0f, 0.0f, 0.0f, 1.0f}, &packer);
    if (camera != nullptr) WorldPass::Build(scene, *camera, list, library);
    if (uiRoot != nullptr) ui.Build(*uiRoot, list);
    list.Finish();
}
