// Mossglade in a web page: the same game and renderer as the desktop, hosted
// by the browser. See WebHost.h for what the host does and shell/index.html for
// the page around it.

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/hosts/web/WebHost.h"
#include "platform/core/Terminal.h"

namespace {

// The page lives as long as the tab: the host is never destroyed.
WebHost* host = nullptr;

}  // namespace

extern "C" {

// window.mossglade.state(): the host's and the game's state as JSON.
EMSCRIPTEN_KEEPALIVE const char* mg_debug_state() { return host ? host->DebugJson().c_str() : "{}"; }

// End-to-end tests: the hero takes a fatal blow, so a run ends and saves.
EMSCRIPTEN_KEEPALIVE void mg_debug_end_run() {
    if (host) host->DebugEndRun();
}

// End-to-end tests: coins banked and saved at once, as a run's end banks them.
EMSCRIPTEN_KEEPALIVE void mg_debug_bank_coins(int coins) {
    if (host) host->DebugBankCoins(coins);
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
    std::string error;
    if (!host->StartGame(error)) {
        Terminal::Say("the renderer cannot run here: " + error);
        EM_ASM({
            if (window.mossglade && window.mossglade.fail) window.mossglade.fail("This browser cannot draw the game.");
        });
        return 1;
    }
    host->Run();
    return 0;
}
