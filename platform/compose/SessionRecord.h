#pragma once
// What a game session was fed, kept so that it can be fed again.
//
// One build of the game is deterministic: a fresh session made with the same
// seed and handed the same feeds (real seconds and input snapshots, let-go
// steps, pause and resume calls, safe-area changes) plays the same game,
// frame for frame. A SessionRecorder attached to a session sees every feed and
// keeps it as compact bytes; SessionRecording::Decode reads such bytes back,
// and GameSession::Feed plays each entry into a fresh session.
//
//   SessionRecorder recorder;
//   session.SetRecorder(&recorder);             // the seed goes in first
//   ... play ...
//   auto record = SessionRecording::Decode(recorder.Bytes(), &why);
//   GameSession again(clips, fonts, record->seed);
//   for (const SessionFeed& f : record->feeds) again.Feed(f);
//
// The bytes: "MGSR", a format byte, the seed (8 bytes, little-endian), then
// one entry per feed. An entry's first byte holds its kind and says whether
// its seconds and its input are the previous entry's; what differs follows
// (a mask of the changed input fields, then those fields; floats are kept
// bit for bit, counts as varints). A run of identical feeds is one entry with
// a repeat count, so an idle screen costs a few bytes a second.
//
// Records also come from outside (a kept run, a shared replay): Decode caps
// the size, checks every field and never allocates more than the bytes can
// justify.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/InputSnapshot.h"
#include "platform/ui/ScreenRect.h"

enum class PauseReason : std::uint8_t {
    FocusLost = 1,  // the window or page lost the player's attention
    Asked = 2,      // the player paused the game
};

struct SessionFeed {
    enum class Kind : std::uint8_t { Step, StepExactly, LetGo, Pause, Resume, SafeArea };

    Kind kind = Kind::Step;
    float seconds = 0.0f;                      // Step: real seconds; StepExactly: the step
    PauseReason reason = PauseReason::Asked;   // Pause, Resume
    InputSnapshot input;                       // Step, StepExactly, LetGo, Pause (the released snapshot)
    ScreenInsets insets;                       // SafeArea
    std::uint32_t repeat = 1;                  // given this many times in a row

    // The same feed, repeat count aside.
    bool SameAs(const SessionFeed& other) const;
};

class SessionRecorder {
public:
    static constexpr std::uint8_t Format = 1;

    SessionRecorder();

    // The session calls these: Begin when attached (its seed), Add for every feed.
    void Begin(std::uint64_t seed);
    void Add(const SessionFeed& feed);

    // Forget everything fed so far: the record starts from the session's
    // state as it is now (a kept run's room-start snapshot, say).
    void Restart();

    // The whole record, complete at every moment (the last entry's repeat
    // count is written when the next different feed comes, or here).
    std::vector<std::uint8_t> Bytes() const;
    std::uint64_t Seed() const { return seed; }
    // Step and StepExactly feeds so far, repeats counted.
    std::size_t Steps() const { return steps; }
    // Feeds so far, repeats counted.
    std::size_t Feeds() const { return feeds; }

private:
    void Flush(std::vector<std::uint8_t>& out) const;

    std::uint64_t seed = 0;
    std::vector<std::uint8_t> bytes;   // header and every entry before `last`
    std::optional<SessionFeed> last;   // the entry still being repeated
    SessionFeed previous;              // what `last` was encoded against
    std::size_t steps = 0;
    std::size_t feeds = 0;
};

struct SessionRecording {
    // Outside input is refused past these.
    static constexpr std::size_t MaxBytes = 8u << 20;
    static constexpr std::size_t MaxEntries = 1u << 20;
    static constexpr std::size_t MaxTouches = 16;
    static constexpr std::uint64_t MaxFeeds = 1ull << 32;

    std::uint64_t seed = 0;
    std::vector<SessionFeed> feeds;

    // Every Step and StepExactly feed, repeats counted.
    std::uint64_t Steps() const;

    // Reads a record; on bad bytes returns nothing and says why in `why`.
    static std::optional<SessionRecording> Decode(std::span<const std::uint8_t> bytes, std::string* why = nullptr);
};
