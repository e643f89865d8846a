#pragma once
// Steps a bare Scene with a fixed delta and a scripted input, for tests of
// pieces of the game built by hand (a joystick alone, a hero and two enemies,
// a screen under a UI root). A composed game is never stepped this way: it
// goes through its GameSession and the headless host, as every host's does.
//
// The frames start as the headless host's do (HeadlessHost::FrameStart: the
// base input with its one-frame edges cleared), then the script adjusts them.

#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/core/Scene.h"
#include "platform/hosts/headless/HeadlessHost.h"

class SceneStepper {
public:
    using Script = HeadlessHost::Script;

    explicit SceneStepper(Scene& s, float dt = 1.0f / 60.0f) : scene(s), fixedDelta(dt) {}

    void SetScript(Script s) { script = std::move(s); }
    InputSnapshot& BaseInput() { return base; }
    float FixedDelta() const { return fixedDelta; }
    std::uint64_t FramesRun() const { return frames; }

    void Step() {
        InputSnapshot input = HeadlessHost::FrameStart(base);
        if (script) script(frames, input);
        scene.SetInput(input);
        scene.Step(fixedDelta);
        ++frames;
    }
    void Run(int frameCount) {
        for (int i = 0; i < frameCount; ++i) Step();
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void RunSeconds(float seconds) { Run(static_cast<int>(std::ceil(seconds / fixedDelta - 1e-4f))); }

private:
    Scene& scene;
    float fixedDelta;
    InputSnapshot base;
    Script script;
    std::uint64_t frames = 0;
};
