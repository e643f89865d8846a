#include "platform/hosts/web/WebGameApp.h"

#include <emscripten/html5_webgl.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "Scripts/GameManager.h"
#include "Scripts/Joystick.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/RoomManager.h"
#include "platform/core/SceneObject.h"
#include "platform/text/FontLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

const char* StateName(GameState state) {
    switch (state) {
        case GameState::Menu: return "Menu";
        case GameState::Playing: return "Playing";
        case GameState::Draft: return "Draft";
        case GameState::GameOver: return "GameOver";
        case GameState::Win: return "Win";
    }
    return "Unknown";
}

// The label a button shows: the first text widget on it or below it.
const Text* LabelOf(const SceneObject& object) {
    if (auto* text = object.GetBehaviour<Text>()) return text;
    for (const SceneObject* child : object.Children()) {
        if (const Text* text = LabelOf(*child)) return text;
    }
    return nullptr;
}

void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

}  // namespace

WebGameApp::WebGameApp() {
    fonts = FontLibrary::FromSystem(std::cerr);
    FontLibrary::SetDefault(fonts);
    std::vector<std::string> problems;
    SoundClips clips = SoundClips::LoadFolder(SoundFolder, &problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    game = ComposeGame(scene, clips);
}

WebGameApp::~WebGameApp() = default;

bool WebGameApp::Init(std::string& error) {
    if (!gl.Load(reinterpret_cast<GlApi::ProcLoader>(&emscripten_webgl_get_proc_address), GlDialect::Es2, error))
        return false;
    renderer = std::make_unique<GlRenderer>();
    ready = renderer->Init(gl, error);
    return ready;
}

void WebGameApp::ContextRestored() {
    // The old renderer's GL names died with the old context; deleting them on
    // the new one is an error, so it is let go without running its destructor
    // (a few hundred bytes, once per lost context). The textures keep their
    // pixels; the fresh renderer sees handles it did not make and uploads
    // every texture again under new names.
    static_cast<void>(renderer.release());
    // Errors the browser queued around the loss would read as the new
    // renderer's own.
    for (int i = 0; i < MaxQueuedErrors && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    std::string error;
    renderer = std::make_unique<GlRenderer>();
    ready = renderer->Init(gl, error);
    if (!ready) std::fprintf(stderr, "mossglade: the renderer could not start again: %s\n", error.c_str());
}

void WebGameApp::Step(float hostDelta, const InputSnapshot& input) {
    scene.SetInput(input);
    scene.Step(hostDelta);
}

void WebGameApp::Render(int width, int height, bool paused) {
    if (!ready) return;
    // The same picture as the desktop's: world, UI, and the pause overlay.
    frame.Build(scene, game.camera.Get(), game.uiRoot.Get(), width, height, paused, fonts.get());
    renderer->Render(frame.List(), width, height);
}

std::string WebGameApp::DebugJson() const {
    std::string json = "{";
    char buffer[256];
    const GameManager* manager = game.gameManager.Get();
    const RoomManager* rooms = game.roomManager.Get();
    const PlayerController* hero = game.hero.Get();
    const Joystick* stick = game.joystick.Get();
    std::snprintf(buffer, sizeof buffer, "\"state\":\"%s\",\"room\":%d,\"bestRoom\":%d,\"coinsTotal\":%d,",
                  manager ? StateName(manager->State()) : "None", rooms ? rooms->CurrentRoom() : 0,
                  MetaSave::BestRoom(), MetaSave::TotalCoins());
    json += buffer;
    if (hero) {
        Vec3 p = hero->Object().Position();
        std::snprintf(buffer, sizeof buffer, "\"hero\":{\"x\":%.4f,\"y\":%.4f},", p.x, p.y);
        json += buffer;
    } else {
        json += "\"hero\":null,";
    }
    std::snprintf(buffer, sizeof buffer, "\"joystickActive\":%s,\"drawCalls\":%d,",
                  stick && stick->IsActive() ? "true" : "false", renderer ? renderer->LastDrawCalls() : 0);
    json += buffer;

    // Every button on screen with its label and centre (canvas pixels from the
    // bottom-left), so a test can tap "PLAY" where the player would; pressable
    // when a press at its centre would reach it (nothing drawn over it takes it).
    json += "\"buttons\":[";
    bool first = true;
    UIRoot* root = game.uiRoot.Get();
    scene.ForEachBehaviour<Button>([&](const Button& button) {
        const SceneObject& object = button.Object();
        const Widget* widget = object.GetBehaviour<Widget>();
        if (!object.ActiveInHierarchy() || !widget) return;
        const Text* label = LabelOf(object);
        Vec2 c = widget->Rect().Center();
        if (!first) json += ',';
        first = false;
        json += "{\"label\":\"";
        if (label) AppendEscaped(json, label->text);
        bool pressable = root && root->ButtonAt(c) == &button;
        std::snprintf(buffer, sizeof buffer, "\",\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"pressable\":%s}",
                      c.x, c.y, widget->Rect().Width(), widget->Rect().Height(), pressable ? "true" : "false");
        json += buffer;
    });
    json += "]}";
    return json;
}
