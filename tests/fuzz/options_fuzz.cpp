// libFuzzer target for the desktop game's command line: the input is split
// into arguments at newlines. Parse() must accept or refuse with a message,
// never crash, and everything it accepts must lie in range (frame numbers
// from 0 to MaxFrame, a release after its press, a window size that fits).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/desktop/DesktopOptions.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "options_fuzz: %s\n", what);
    std::abort();
}

bool FrameOk(std::int64_t f) { return f >= 0 && f <= DesktopOptions::MaxFrame; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    if (args.back().empty()) args.pop_back();
    DesktopOptions o;
    std::string error;
    if (!DesktopOptions::Parse(args, o, error)) {
        Require(!error.empty(), "a refused command line must say why");
        return 0;
    }
    Require(o.width >= 1 && o.height >= 1 && o.width <= DesktopOptions::MaxWindowSide &&
                o.height <= DesktopOptions::MaxWindowSide,
            "window size out of range");
    Require(o.frames == -1 || (o.frames >= 1 && FrameOk(o.frames)), "--frames out of range");
    Require(FrameOk(o.resizeStorm), "--resize-storm out of range");
    for (const auto& c : o.clicks) Require(FrameOk(c.frame) && c.release > c.frame && c.release <= DesktopOptions::MaxFrame + 1, "click frames");
    for (const auto& k : o.keys) Require(FrameOk(k.down) && FrameOk(k.up) && k.up > k.down, "key frames");
    for (std::int64_t b : o.blurs) Require(FrameOk(b), "blur frame");
    for (const auto& s : o.screenshots) Require(s.frame == -1 || FrameOk(s.frame), "screenshot frame");
    if (o.dumpScene) Require(o.dumpScene->frame == -1 || FrameOk(o.dumpScene->frame), "dump frame");
    Require(o.fixedStep >= 0.0f && o.fixedStep <= DesktopOptions::MaxFixedStep, "step out of range");
    return 0;
}
