#include "platform/hosts/headless/HeadlessHost.h"

#include <cmath>

HeadlessHost::HeadlessHost(Scene& s, float dt) : scene(s), fixedDelta(dt) {}

void HeadlessHost::Step() {
    InputSnapshot input = base;
    input.mouseDown = false;
    input.mouseUp = false;
    input.navigation = {};
    input.touches.clear();
    if (script) script(frames, input);
    scene.SetInput(input);
    scene.Step(fixedDelta);
    ++frames;
}

void HeadlessHost::Run(int frameCount) {
    for (int i = 0; i < frameCount; ++i) Step();
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Step();
        if (done()) return true;
    }
    return false;
}

void HeadlessHost::RunSeconds(float seconds) {
    Run(static_cast<int>(std::ceil(seconds / fixedDelta - 1e-4f)));
}
