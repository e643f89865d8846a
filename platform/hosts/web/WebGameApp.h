#pragma once
// The game on the web page: the scene composed exactly as on the desktop
// (ComposeGame), stepped by the web host and drawn by the shared OpenGL ES 2
// renderer into the WebGL 1 canvas.
//
// Files it reads come from the page's preloaded data (mossglade.data), at the
// paths the desktop reads: DejaVu Sans under /usr/share/fonts/truetype/dejavu
// and the sound clips under SoundFolder.

#include <memory>
#include <string>

#include "platform/compose/GameComposition.h"
#include "platform/core/Scene.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/SceneFrame.h"
#include "platform/hosts/web/WebApp.h"

class FontLibrary;

class WebGameApp final : public WebApp {
public:
    static constexpr const char* SoundFolder = "/assets/sounds";
    // glGetError keeps one flag per kind of error; a handful covers them all.
    static constexpr int MaxQueuedErrors = 16;

    WebGameApp();
    ~WebGameApp() override;

    // Loads GL through the current WebGL context; false with a message if the
    // renderer cannot run on it.
    bool Init(std::string& error);

    void Step(float hostDelta, const InputSnapshot& input) override;
    void Render(int width, int height, bool paused) override;
    void ContextRestored() override;
    std::string DebugJson() const override;

private:
    Scene scene;
    ComposedGame game;
    std::shared_ptr<FontLibrary> fonts;
    GlApi gl;
    // Remade when the WebGL context comes back after a loss.
    std::unique_ptr<GlRenderer> renderer;
    SceneFrame frame;
    bool ready = false;
};
