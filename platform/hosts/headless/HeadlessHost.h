#pragma once
// The headless host: steps a Scene with a fixed delta, feeding it a scripted
// input snapshot each frame. Tests, tools and the simulator drive the game
// through it; no window, GPU or audio device is involved.
//
// Each frame the host starts from the base input (screen size, held axes),
// clears the one-frame edges (mouse down/up, navigation presses; touch phases
// are the script's),
// lets the script adjust it, then steps the scene once.

#include <cstdint>
#include <functional>

#include "platform/core/Scene.h"

class HeadlessHost {
public:
    using Script = std::function<void(std::uint64_t frame, InputSnapshot& input)>;

    explicit HeadlessHost(Scene& scene, float fixedDelta = 1.0f / 60.0f);

    void SetScript(Script s) { script = std::move(s); }
    InputSnapshot& BaseInput() { return base; }
    float FixedDelta() const { return fixedDelta; }
    std::uint64_t FramesRun() const { return frames; }
    Scene& GetScene() { return scene; }

    void Step();
    void Run(int frameCount);
    // Step until done() is true (checked after each frame) or maxFrames ran.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Step for at least this many game seconds.
    void RunSeconds(float seconds);

private:
    Scene& scene;
    float fixedDelta;
    InputSnapshot base;
    Script script;
    std::uint64_t frames = 0;
};
