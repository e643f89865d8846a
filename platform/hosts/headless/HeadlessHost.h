#pragma once
// The headless host: drives a GameSession with a fixed step, feeding it a
// scripted input snapshot each frame. Tests, tools, benchmarks and the
// simulator play the game through it; no window, GPU or audio device is
// involved, and the session is the same one a player's host drives.
//
// Each frame the host starts from the base input (screen size, held axes),
// clears the one-frame edges (mouse down/up, navigation presses; touches are
// the script's), lets the script adjust it, then steps the session once
// (GameSession::StepExactly). A recording of a session can be played back
// into a fresh one (Play), frame for frame.

#include <cstdint>
#include <functional>

#include "platform/compose/GameSession.h"

class HeadlessHost {
public:
    using Script = std::function<void(std::uint64_t frame, InputSnapshot& input)>;

    explicit HeadlessHost(GameSession& session, float fixedDelta = 1.0f / 60.0f);

    void SetScript(Script s) { script = std::move(s); }
    InputSnapshot& BaseInput() { return base; }
    float FixedDelta() const { return fixedDelta; }
    std::uint64_t FramesRun() const { return frames; }
    GameSession& Session() { return session; }
    Scene& GetScene() { return session.GetScene(); }

    void Step();
    void Run(int frameCount);
    // Step until done() is true (checked after each frame) or maxFrames ran.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Step for at least this many game seconds.
    void RunSeconds(float seconds);

    // Feeds every entry of `record` to the session, in order, one feed at a
    // time (repeats unrolled); `beforeEach`, when given, sees each feed just
    // before the session does. The session should be a fresh one made with
    // the record's seed.
    void Play(const SessionRecording& record, const std::function<void(const SessionFeed&)>& beforeEach = {});

    // The input the frame starts from: the base with this frame's edges
    // cleared (what every frame's script then adjusts).
    static InputSnapshot FrameStart(const InputSnapshot& base);

private:
    GameSession& session;
    float fixedDelta;
    InputSnapshot base;
    Script script;
    std::uint64_t frames = 0;
};
