#pragma once
// Checking a kept or shared run and playing it again.
//
// RunWatch follows one session and notes when a run begins and ends: the
// player's own game (to keep the run just played) and the re-simulation of a
// record (to see whether it ends as its record claims) look with the same
// code after every feed, so both see the same moments.
//
// VerifyRun re-simulates a record headless in a game beside the player's
// (SideGame): a record from another build is refused unplayed, one whose
// re-simulation ends differently from its claim does not verify.
//
// RunPlayback plays a verified record into a side game at 1x, 2x or 4x,
// paused or not, and jumps to any moment of the run by re-simulating up to it
// (from the start, or forward from where it is). It can tell what dealt a lost
// run's last hit, named as its game of the moment names it, and
// WhereTheBlowIs says where that is at any moment of the replay.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/PlayerHealth.h"
#include "platform/compose/GameStatics.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/SessionRecord.h"

class GameSession;

// This build's id: the version, the source it was built from and the
// machine's kind of arithmetic (records verify only on the build that made them).
std::string_view RunBuildId();

class RunWatch {
public:
    // Look at the session after a feed; `feeds` is how many it has had.
    void Observe(const GameSession& session, std::uint64_t feeds);

    bool InRun() const { return inRun; }
    // Runs begun since the watch was made.
    int RunsBegun() const { return runsBegun; }
    // Feeds the session had before the current (or last) run began.
    std::uint64_t FeedsBeforeRun() const { return feedsBefore; }
    // The claim of the run that ended at the last Observe; nothing otherwise.
    const std::optional<RunClaim>& JustEnded() const { return ended; }
    // Game seconds since the current run began (0 out of a run).
    double RunSeconds(const GameSession& session) const;

private:
    bool inRun = false;
    int runsBegun = 0;
    std::uint64_t feedsBefore = 0;
    double startTime = 0.0;
    std::optional<RunClaim> ended;
};

struct VerifyResult {
    enum class Verdict { Verified, OtherBuild, DoesNotVerify, Damaged };
    Verdict verdict = Verdict::Damaged;
    RunClaim found;           // what the re-simulation gave (Verified, DoesNotVerify)
    std::string why;          // for the log: what was wrong
    double milliseconds = 0;  // how long the check took

    bool Verified() const { return verdict == Verdict::Verified; }
};

// The player's line for a verdict: "Verified: Room 7 · 41 coins · 3:12",
// "Verified: garden saved · 41 coins · 3:12", "This run was recorded by
// another version of the game", "This run does not verify", "This link is
// damaged" (`fromLink`) or "This file is damaged".
std::string VerdictLine(const VerifyResult& result, bool fromLink);
// "3:12" (minutes and seconds; hours when there are any).
std::string RunTime(std::int64_t milliseconds);

// Where a walk through a record's feeds is, repeats counted one by one.
struct FeedCursor {
    std::size_t entry = 0;
    std::uint32_t repeat = 0;  // of the entry's repeats, how many were fed
    std::uint64_t fed = 0;     // feeds so far
};

// The most a record may ask of a check: beyond these it is refused unplayed,
// so no record can keep the game busy for long.
constexpr std::uint64_t MaxRunFeeds = 400'000;
constexpr double MaxRunRecordSeconds = 3600.0;

// A record and the session record inside it, both read and checked; nothing
// (and why) on any fault.
struct LoadedRun {
    RunRecord record;
    SessionRecording session;
};
std::optional<LoadedRun> LoadRun(std::span<const std::uint8_t> envelope, std::string* why = nullptr);

// Checks a record of this build (any build when `anyBuild`, for measuring
// whether builds agree). Makes a side game: call it while no other side game
// is alive.
VerifyResult VerifyRun(const LoadedRun& run, bool anyBuild = false);
VerifyResult VerifyRun(std::span<const std::uint8_t> envelope, bool anyBuild = false);

// The last run that ended in a whole recorded session (the simulator's, say),
// as a record of its own: the session's feeds up to that run's end and what
// the run came to. Nothing when no run ended. Makes a side game.
std::optional<RunRecord> KeepLastRun(const SessionRecording& session, bool largeText = false, bool longStick = false);

// Where to ring the source of `blow` in the running game at scene time `now`
// (the blow's ids as this game names them): the enemy while it lives; a shot
// while it flies, its spitter before it is fired, and where it struck once it
// has struck or gone; an enemy gone after its blow, where it struck. Nothing
// when there is no blow or its source is not (yet) in the arena.
std::optional<Vec3> WhereTheBlowIs(const PlayerHealth::Blow& blow, double now);

class RunPlayback {
public:
    // Called on every game the playback makes (a jump back makes a new one),
    // once the feeds before the run and the one that begins it have gone by: a host adds what it shows
    // over the replay there. The renderer moves from game to game by itself.
    using Dress = std::function<void(GameSession&)>;

    // `sound` hears the run as it is played (null: silent); fast-forwarding
    // is always silent.
    RunPlayback(LoadedRun run, std::shared_ptr<AudioOutput> sound = nullptr, const SoundClips& clips = {},
                std::shared_ptr<FontLibrary> fonts = nullptr, Dress dress = {});
    ~RunPlayback();

    // Plays on by `realSeconds` of the player's time (times the speed); false
    // once the run has been played to its end.
    bool Advance(double realSeconds);
    // Jumps to `seconds` into the run (clamped to it).
    void Seek(double seconds);

    // 1, 2 or 4 times as fast as it was played, or half as fast (the last
    // moments); anything else plays at 1.
    void SetSpeed(double times) { speed = times == 0.5 || times == 2.0 || times == 4.0 ? times : 1.0; }
    double Speed() const { return speed; }
    void SetPaused(bool on) { paused = on; }
    bool Paused() const { return paused; }
    bool Finished() const { return AtEnd(); }

    double Position() const { return played; }  // seconds into the run
    double Length() const { return length; }
    GameSession& Session() { return side->Session(); }
    const LoadedRun& Run() const { return run; }
    // Wall time the last Seek took, for measuring.
    double LastSeekMilliseconds() const { return seekMs; }
    // What dealt the last hit the hero took in the run (By::Nothing when he
    // took none), its ids as the game of the moment names them. Found by
    // playing the run to its end once (silently), then back to where it was.
    PlayerHealth::Blow LastBlow();

private:
    void Restart();
    // Feeds the next feed; its recorded seconds (0 for feeds that take none).
    double FeedNext();
    bool AtEnd() const { return cursor.entry >= run.session.feeds.size(); }

    LoadedRun run;
    Dress dress;
    FeedCursor cursor;
    std::shared_ptr<AudioOutput> sound;
    SoundClips clips;
    std::shared_ptr<FontLibrary> fonts;
    std::unique_ptr<SideGame> side;
    std::uint64_t startFeed = 0;  // feeds up to and with the one that begins the run
    double played = 0.0;        // recorded seconds fed since the run began
    double length = 0.0;
    double owed = 0.0;          // playback time not yet fed
    double speed = 1.0;
    bool paused = false;
    double seekMs = 0.0;
    // Object ids are handed out process-wide; two games made from the same
    // record make the same objects in the same order, so an object is named
    // across games by its id less the first id of its game.
    ObjectId firstId = 0;
    bool blowKnown = false;
    PlayerHealth::Blow blow;  // its ids less firstId (0 stays 0)
};
