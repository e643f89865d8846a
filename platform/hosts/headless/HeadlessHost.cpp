/*
 * Runs a session frame by frame without a clock: Step builds one input, lets the script change it
 * and advances the session by the fixed delta. Run, RunUntil and RunSeconds all go through Step,
 * while Play feeds recorded entries straight to the session and bypasses the base input and the
 * script.
 */
#include "platform/hosts/headless/HeadlessHost.h"

#include <cmath>

HeadlessHost::HeadlessHost(GameSession& s, float dt) : session(s), fixedDelta(dt) {}

InputSnapshot HeadlessHost::FrameStart(const InputSnapshot& base) {
    InputSnapshot input = base;
    input.mouseDown = false;
    input.mouseUp = false;
    input.navigation = {};
    input.touches.clear();
    return input;
}

void HeadlessHost::Step() {
    InputSnapshot input = FrameStart(base);
    // The script gets the count before this step, so the first frame is number 0.
    if (script) script(frames, input);
    session.StepExactly(fixedDelta, input);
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
    // The small subtraction absorbs float error: a quotient of 30.00001 gives 30 frames, not 31,
    // while 30.6 still gives 31.
    Run(static_cast<int>(std::ceil(seconds / fixedDelta - 1e-4f)));
}

void HeadlessHost::Play(const SessionRecording& record, const std::function<void(const SessionFeed&)>& beforeEach) {
    for (const SessionFeed& feed : record.feeds) {
        SessionFeed once = feed;
        once.repeat = 1;
        for (std::uint32_t i = 0; i < feed.repeat; ++i) {
            if (beforeEach) beforeEach(once);
            session.Feed(once);
            // Other kinds of feed advance no frame, so they leave the count alone.
            if (feed.kind == SessionFeed::Kind::Step || feed.kind == SessionFeed::Kind::StepExactly) ++frames;
        }
    }
}
