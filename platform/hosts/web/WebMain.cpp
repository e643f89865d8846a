// Mossglade in a web page: the same game and renderer as the desktop, hosted
// by the browser. See WebHost.h for what the host does and shell/index.html for
// the page around it.

#include <emscripten.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/hosts/web/WebApp.h"
#include "platform/hosts/web/WebHost.h"

namespace {

// Shown until the composed game and the GL renderer are linked in: the sky
// the title screen is drawn over, so the page, its loop, its input and its
// pause can be tried on a phone already.
class PlaceholderApp final : public WebApp {
public:
    void Step(float, const InputSnapshot& input) override {
        touches = static_cast<int>(input.touches.size());
        if (!input.touches.empty()) lastTouch = input.touches.front().position;
    }
    void Render(int width, int height) override {
        glViewport(0, 0, width, height);
        glClearColor(0.45f, 0.78f, 0.95f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::string DebugJson() const override {
        char json[160];
        std::snprintf(json, sizeof json, "{\"state\":\"Placeholder\",\"touches\":%d,\"lastTouch\":[%.1f,%.1f]}",
                      touches, lastTouch.x, lastTouch.y);
        return json;
    }

private:
    int touches = 0;
    Vec2 lastTouch{};
};

// The page lives as long as the tab: the host is never destroyed.
WebHost* host = nullptr;

}  // namespace

extern "C" {

// window.mossglade.state(): the host's and the game's state as JSON.
EMSCRIPTEN_KEEPALIVE const char* mg_debug_state() { return host ? host->DebugJson().c_str() : "{}"; }

// The "Paused" overlay was tapped.
EMSCRIPTEN_KEEPALIVE void mg_resume() {
    if (host) host->Wake();
}

// The page shows (1) or hides (0) the "turn your phone" hint over the game.
EMSCRIPTEN_KEEPALIVE void mg_set_covered(int covered) {
    if (host) host->SetCovered(covered != 0);
}

}  // extern "C"

int main() {
    host = new WebHost();
    if (!host->Start()) {
        EM_ASM({
            if (window.mossglade && window.mossglade.fail) window.mossglade.fail("This browser cannot show WebGL.");
        });
        return 1;
    }
    host->SetApp(std::make_unique<PlaceholderApp>());
    host->Run();
    return 0;
}
