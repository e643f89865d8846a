#pragma once
// The frame clock. Delta time and time since start both follow the time scale.
// The host's real frame time is capped at MaxHostDelta before scaling, so a
// stalled window or a debugger pause never teleports enemies through walls.

#include <cstdint>

class Clock {
public:
    static constexpr float MaxHostDelta = 1.0f / 3.0f;

    float DeltaTime() const { return deltaTime; }
    // Game seconds since the scene started (sum of scaled deltas).
    float Time() const { return static_cast<float>(time); }
    double TimeDouble() const { return time; }
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float scale) { timeScale = scale < 0.0f ? 0.0f : scale; }
    std::uint64_t FrameCount() const { return frameCount; }

    // Puts the clock back where a kept run left it (game seconds and frames
    // since the start), so every timer measured against it reads as it did.
    void Restore(double seconds, std::uint64_t frames) {
        time = seconds;
        frameCount = frames;
    }

    // Called by the scene at the start of each step.
    void Advance(float hostDelta) {
        // NaN, negative or absurd host deltas are clamped into [0, MaxHostDelta].
        float d = (hostDelta > 0.0f) ? hostDelta : 0.0f;
        if (!(d <= MaxHostDelta)) d = MaxHostDelta;
        deltaTime = d * timeScale;
        time += deltaTime;
        ++frameCount;
    }

private:
    float deltaTime = 0.0f;
    double time = 0.0;
    float timeScale = 1.0f;
    std::uint64_t frameCount = 0;
};
