/*
 * Builds a fixed list of feeds by hand. One input snapshot is edited between steps and copied into
 * each, so a value set for one frame carries into later ones until it is overwritten. The feeds
 * after the steps are copied from an earlier one or filled in separately.
 */
#pragma once
// Feeds for tests of the session record: one of every kind, and every input
// field changing at least once.

#include <utility>
#include <vector>

#include "platform/compose/SessionRecord.h"

namespace session_feeds {

// Takes the input by value, so the caller can go on editing its snapshot without changing feeds
// already made.
inline SessionFeed StepOf(float seconds, InputSnapshot input, SessionFeed::Kind kind = SessionFeed::Kind::StepExactly) {
    SessionFeed f;
    f.kind = kind;
    f.seconds = seconds;
    f.input = std::move(input);
    return f;
}

inline std::vector<SessionFeed> EveryKindOfFeed() {
    using Kind = SessionFeed::Kind;
    std::vector<SessionFeed> feeds;
    InputSnapshot in;
    feeds.push_back(StepOf(1.0f / 60.0f, in));
    in.axisHorizontal = -0.75f;
    in.axisVertical = 1.0f;
    feeds.push_back(StepOf(0.0213f, in, Kind::Step));
    in.touches = {{3, TouchPhase::Began, {200.5f, 100.25f}}, {-9, TouchPhase::Moved, {0.0f, 719.0f}}};
    feeds.push_back(StepOf(0.0213f, in, Kind::Step));
    // Replaces the whole list: finger 3 is cancelled, and finger -9 disappears without an ending
    // phase.
    in.touches = {{3, TouchPhase::Canceled, {201.0f, 99.0f}}};
    in.mousePresent = true;
    in.mouseDown = in.mouseHeld = true;
    in.mousePosition = {640.0f, 360.0f};
    in.navigation.confirm = in.navigation.pause = true;
    feeds.push_back(StepOf(1.0f / 60.0f, in));
    in.screenWidth = 2532;
    in.screenHeight = 1170;
    feeds.push_back(StepOf(1.0f / 60.0f, in));
    SessionFeed letGo = StepOf(0.0f, {}, Kind::LetGo);
    // This feed starts from an empty input, so the screen size has to be given again.
    letGo.input.screenWidth = 2532;
    letGo.input.screenHeight = 1170;
    feeds.push_back(letGo);
    SessionFeed pause = letGo;
    pause.kind = Kind::Pause;
    pause.reason = PauseReason::FocusLost;
    feeds.push_back(pause);
    SessionFeed resume;
    resume.kind = Kind::Resume;
    resume.reason = PauseReason::FocusLost;
    feeds.push_back(resume);
    SessionFeed asked = pause;
    asked.reason = PauseReason::Asked;
    feeds.push_back(asked);
    SessionFeed area;
    area.kind = Kind::SafeArea;
    area.insets = {141.0f, 102.0f, 0.0f, 63.0f};
    feeds.push_back(area);
    return feeds;
}

}  // namespace session_feeds
