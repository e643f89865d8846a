/*
 * Re-simulates recorded runs: to check what a record claims, to cut the last finished run out of a
 * session, and to show a run again with pause, speed and seeking. LoadRun bounds the work first;
 * then each user walks the feeds one at a time through Take and FeedOnce into a SideGame made with
 * the recorded seed and settings. RunWatch looks at the game after each feed to see runs begin and
 * end, and the feed count ties those moments to the record. A daily garden's run must be begun by
 * BeginDaily right after the first feed, in checking and in playback alike. RunPlayback can only
 * move forward, so going back means a new game fed from the start.
 */
#include "platform/compose/RunReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Scripts/DailyGarden.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Scene.h"

#ifndef MG_BUILD_ID
#define MG_BUILD_ID "unversioned"
#endif

namespace {

using WallClock = std::chrono::steady_clock;

double MillisecondsSince(WallClock::time_point start) {
    return std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
}

bool Ended(GameState s) { return s == GameState::GameOver || s == GameState::Win; }
// A run is on in both states, so choosing a draft does not end it.
bool Playing(GameState s) { return s == GameState::Playing || s == GameState::Draft; }

// The feed at the cursor, moving it on; nothing at the end.
const SessionFeed* Take(const SessionRecording& record, FeedCursor& at) {
    // Unrolls repeats: an entry with repeat 3 is returned three times before the cursor moves to
    // the next, and a repeat of 0 counts as 1. The pointer is into `record`, which must outlive
    // its use.
    if (at.entry >= record.feeds.size()) return nullptr;
    const SessionFeed& feed = record.feeds[at.entry];
    ++at.fed;
    if (++at.repeat >= std::max<std::uint32_t>(feed.repeat, 1)) {
        ++at.entry;
        at.repeat = 0;
    }
    return &feed;
}

// Only the two step kinds take time. A negative, infinite or NaN length counts as 0, which keeps
// the sums made from it usable for limits, `length` and seeking.
double SecondsOf(const SessionFeed& feed) {
    using Kind = SessionFeed::Kind;
    if (feed.kind != Kind::Step && feed.kind != Kind::StepExactly) return 0.0;
    return std::isfinite(feed.seconds) && feed.seconds > 0.0f ? feed.seconds : 0.0;
}

void FeedOnce(GameSession& session, const SessionFeed& feed) {
    // Take has already spent the repeat count, so each call must feed exactly one.
    SessionFeed once = feed;
    once.repeat = 1;
    session.Feed(once);
}

// The game manager begins a daily garden's run itself, right after the
// session's first feed (see RunRecord).
void BeginDaily(GameSession& session) {
    if (GameManager* gm = session.Game().gameManager.Get()) gm->StartRun();
}

}  // namespace

std::string_view RunBuildId() { return MG_BUILD_ID; }

// Call it after every feed with the number given so far. A run begins when the state turns to
// playing and ends on GameOver, Win or Menu, but only the first two leave a claim, and that claim
// lasts just until the next call.
void RunWatch::Observe(const GameSession& session, std::uint64_t feeds) {
    ended.reset();
    const GameManager* gm = session.Game().gameManager.Get();
    if (gm == nullptr) return;
    const GameState state = gm->State();
    const double now = session.GetScene().GetClock().TimeDouble();
    if (!inRun && Playing(state)) {
        inRun = true;
        ++runsBegun;
        // The feed that began it is the last one given.
        feedsBefore = feeds > 0 ? feeds - 1 : 0;
        // Taken after the feed that began the run has gone in, so that feed's own time is not part
        // of the run's.
        startTime = now;
    } else if (inRun && Ended(state)) {
        inRun = false;
        const RoomManager* rooms = session.Game().roomManager.Get();
        RunClaim claim;
        claim.won = state == GameState::Win;
        claim.room = rooms ? rooms->CurrentRoom() : 0;
        claim.coins = gm->RunCoins();
        // Claims are compared for equality, milliseconds included, so this rounding must be the
        // same when a run is kept and when it is checked.
        claim.milliseconds = std::llround((now - startTime) * 1000.0);
        ended = claim;
    } else if (inRun && state == GameState::Menu) {
        inRun = false;  // "Quit run": nothing to keep
    }
}

double RunWatch::RunSeconds(const GameSession& session) const {
    return inRun ? session.GetScene().GetClock().TimeDouble() - startTime : 0.0;
}

// Drops the part below a second and shows hours only when there are some: 65000 gives "1:05",
// 3725999 gives "1:02:05", and a negative time "0:00".
std::string RunTime(std::int64_t ms) {
    const std::int64_t total = std::max<std::int64_t>(ms, 0) / 1000;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                      static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(total / 60),
                      static_cast<long long>(total % 60));
    return text;
}

std::string VerdictLine(const VerifyResult& r, bool fromLink) {
    using V = VerifyResult::Verdict;
    switch (r.verdict) {
        case V::Verified: {
            const std::string head = r.found.won ? "garden saved" : "Room " + std::to_string(r.found.room);
            return "Verified: " + head + " \u00b7 " + std::to_string(r.found.coins) + " coins \u00b7 " +
                   RunTime(r.found.milliseconds);
        }
        case V::OtherBuild: return "This run was recorded by another version of the game";
        case V::DoesNotVerify: return "This run does not verify";
        case V::Damaged: break;
    }
    return fromLink ? "This link is damaged" : "This file is damaged";
}

// Opens both layers, the envelope and the session record inside it, and returns nothing when
// either is bad or the walk would be too long. No game is made here.
std::optional<LoadedRun> LoadRun(std::span<const std::uint8_t> envelope, std::string* why) {
    std::optional<RunRecord> record = RunRecord::Decode(envelope, why);
    if (!record) return std::nullopt;
    std::optional<SessionRecording> session = SessionRecording::Decode(record->session, why);
    if (!session) return std::nullopt;
    // What the walk through the feeds will cost, before any of it is done.
    std::uint64_t feeds = 0;
    double seconds = 0.0;
    for (const SessionFeed& f : session->feeds) {
        const std::uint64_t n = std::max<std::uint32_t>(f.repeat, 1);
        feeds += n;
        seconds += SecondsOf(f) * static_cast<double>(n);
        // Tested per entry, and repeats are multiplied instead of walked, so one entry with a huge
        // repeat is refused in a single step, long before the 64-bit count could wrap.
        if (feeds > MaxRunFeeds || seconds > MaxRunRecordSeconds) {
            if (why) *why = "the record is longer than any run this game checks";
            return std::nullopt;
        }
    }
    // The feed that begins the run must exist as well: of 10 feeds, at most 9 can come before it.
    if (record->feedsBefore >= feeds) {
        if (why) *why = "the run begins after the record ends";
        return std::nullopt;
    }
    record->session.clear();  // read into `session`; not needed twice
    record->session.shrink_to_fit();
    return LoadedRun{std::move(*record), std::move(*session)};
}

VerifyResult VerifyRun(std::span<const std::uint8_t> envelope, bool anyBuild) {
    VerifyResult result;
    const auto start = WallClock::now();
    std::optional<LoadedRun> run = LoadRun(envelope, &result.why);
    if (!run) {
        result.verdict = VerifyResult::Verdict::Damaged;
        result.milliseconds = MillisecondsSince(start);
        return result;
    }
    result = VerifyRun(*run, anyBuild);
    // Replaces the inner call's time with one that includes the decoding.
    result.milliseconds = MillisecondsSince(start);
    return result;
}

// The cheap refusals, build and daily seed, come before any simulation. After that the run is
// verified only if it begins at the recorded feed, ends on the very last one and matches the claim
// in every field. `anyBuild` skips the build test alone.
VerifyResult VerifyRun(const LoadedRun& run, bool anyBuild) {
    VerifyResult result;
    const auto start = WallClock::now();
    if (!anyBuild && run.record.buildId != RunBuildId()) {
        result.verdict = VerifyResult::Verdict::OtherBuild;
        result.why = "recorded by " + run.record.buildId + ", this is " + std::string(RunBuildId());
        return result;
    }
    // A daily garden is the same garden for everyone that day: a run on any
    // other seed is not that day's, whatever it says.
    if (run.record.Daily() && run.session.seed != DailyGarden::SeedFor(run.record.dailyDate)) {
        result.verdict = VerifyResult::Verdict::DoesNotVerify;
        result.why = "the run was not played on the garden of the day it names";
        result.milliseconds = MillisecondsSince(start);
        return result;
    }
    SideGame side(run.session.seed, {run.record.largeText, run.record.longStick});
    GameSession& session = side.Session();
    RunWatch watch;
    FeedCursor at;
    int runsAfterStart = 0;  // runs begun once the record's run should have
    while (const SessionFeed* feed = Take(run.session, at)) {
        FeedOnce(session, *feed);
        // Read before Observe, so that a run begun by this feed, or by BeginDaily below, shows as
        // a change in the count.
        const int before = watch.RunsBegun();
        watch.Observe(session, at.fed);
        if (at.fed == 1 && run.record.Daily()) {
            BeginDaily(session);
            // Observed again with the count still at 1, which gives a daily run that begins here 0
            // feeds before it.
            watch.Observe(session, at.fed);
        }
        // Earlier runs of the session are let by. If the record says 900, a run begun after 40
        // feeds is not counted, the one after 900 makes 1, and another after 1500 makes 2 and
        // fails the check below.
        if (watch.RunsBegun() != before && watch.FeedsBeforeRun() >= run.record.feedsBefore) ++runsAfterStart;
    }
    const GameManager* gm = session.Game().gameManager.Get();
    // Observe clears the claim each time, so one is present here only if the run ended on the last
    // feed; any feed after the end makes the record fail.
    std::optional<RunClaim> claim = watch.JustEnded();
    if (claim) result.found = *claim;
    const bool one = runsAfterStart == 1 && watch.FeedsBeforeRun() == run.record.feedsBefore;
    if (gm && claim && one && *claim == run.record.claim) {
        result.verdict = VerifyResult::Verdict::Verified;
    } else {
        result.verdict = VerifyResult::Verdict::DoesNotVerify;
        // Names the first condition that failed, and for a differing end also what the simulation
        // found.
        result.why = !claim ? "the re-simulated run had not ended where the record ends"
                     : !one ? "the run does not begin where the record says"
                            : "the re-simulated run ended differently (room " + std::to_string(claim->room) + ", " +
                                  std::to_string(claim->coins) + " coins, " + RunTime(claim->milliseconds) + ")";
    }
    result.milliseconds = MillisecondsSince(start);
    return result;
}

// Plays the whole session to find where its last finished run ended, then copies the record up to
// there. Returns nothing if no run ended. The date stays 0 and BeginDaily is not called, so the
// feeds themselves must begin the run.
std::optional<RunRecord> KeepLastRun(const SessionRecording& session, bool largeText, bool longStick) {
    std::optional<RunRecord> kept;
    std::uint64_t endedAt = 0;
    {
        // The inner block destroys this game before the trimmed record is built.
        SideGame side(session.seed, {largeText, longStick});
        RunWatch watch;
        FeedCursor at;
        while (const SessionFeed* feed = Take(session, at)) {
            FeedOnce(side.Session(), *feed);
            watch.Observe(side.Session(), at.fed);
            if (const std::optional<RunClaim>& ended = watch.JustEnded()) {
                // Each later finished run overwrites the one before; a run still going at the end
                // leaves the last finished one in place.
                kept = RunRecord{};
                kept->claim = *ended;
                kept->feedsBefore = watch.FeedsBeforeRun();
                endedAt = at.fed;
            }
        }
    }
    if (!kept) return kept;
    kept->buildId = std::string(RunBuildId());
    kept->largeText = largeText;
    kept->longStick = longStick;
    // The session's record again, up to the run's end.
    SessionRecorder trimmed;
    trimmed.Begin(session.seed);
    FeedCursor at;
    // `endedAt` counts the ending feed itself, so that feed is copied last, where VerifyRun
    // expects the end.
    while (at.fed < endedAt) {
        const SessionFeed* feed = Take(session, at);
        if (feed == nullptr) break;
        SessionFeed once = *feed;
        // The end may fall inside a repeated entry, say at the 37th of 100 equal steps, so the
        // feeds are copied singly.
        once.repeat = 1;
        trimmed.Add(once);
    }
    kept->session = trimmed.Bytes();
    return kept;
}

RunPlayback::RunPlayback(LoadedRun loaded, std::shared_ptr<AudioOutput> heard, const SoundClips& playedClips,
                         std::shared_ptr<FontLibrary> fontLibrary, Dress dressed)
    : run(std::move(loaded)),
      dress(std::move(dressed)),
      sound(std::move(heard)),
      clips(playedClips),
      fonts(std::move(fontLibrary)) {
    // The feeds before the run, and the one that begins it (the press that
    // starts it, or a daily garden's first feed): the run's clock starts once
    // that one is in, as the verdict's time does.
    startFeed = run.record.feedsBefore + 1;
    // The run's length in recorded seconds, from the feed after that on.
    FeedCursor walk;
    // Take has already counted the feed when this is tested: with 4 feeds before the run,
    // startFeed is 5 and the sum begins with the sixth.
    while (const SessionFeed* feed = Take(run.session, walk))
        if (walk.fed > startFeed) length += SecondsOf(*feed);
    // Needs startFeed, set above, and leaves the playback standing at the run's start.
    Restart();
}

RunPlayback::~RunPlayback() = default;

// Puts the playback back to the run's start in a new game. Pause and speed are kept, but pointers
// into the old scene are no longer valid.
void RunPlayback::Restart() {
    // The old game goes before the new one is made (each sets the process's
    // game aside and puts it back); what draws moves across.
    std::unique_ptr<FrameRenderer> renderer = side ? side->Session().TakeRenderer() : nullptr;
    side.reset();
    side = std::make_unique<SideGame>(run.session.seed, SideGame::Settings{run.record.largeText, run.record.longStick},
                                      nullptr, clips, fonts);
    const std::vector<SceneObject*>& objects = side->Session().GetScene().Objects();
    // Each new game's objects get other ids; LastBlow stores ids relative to this one.
    firstId = objects.empty() ? 0 : objects.front()->Id();
    if (renderer) side->Session().SetRenderer(std::move(renderer));
    cursor = {};
    played = 0.0;
    owed = 0.0;
    // The title screen, any earlier runs of the session and the press that
    // begins the run go by unheard: at its start a replay shows the run begun.
    while (cursor.fed < startFeed && !AtEnd()) FeedNext();
    played = 0.0;
    if (dress) dress(side->Session());
    // Set only after the catch-up, so that those feeds do not reach the listener's output.
    if (sound) AudioOutput::SetCurrent(sound);
}

// The blow is known only at the run's end, so the first call seeks there, reads it and seeks back;
// later calls use the stored copy. Its ids are kept relative to the scene's first object: 5042
// with firstId 5000 is stored as 42, and reads 9042 in a later game whose firstId is 9000. An id
// of 0 means none and stays 0.
PlayerHealth::Blow RunPlayback::LastBlow() {
    const auto rebase = [](ObjectId id, ObjectId from, ObjectId to) { return id == 0 ? 0 : id - from + to; };
    if (!blowKnown) {
        const double at = played;
        Seek(length);
        const PlayerController* hero = side->Session().Game().hero.Get();
        const PlayerHealth* health = hero ? hero->Health() : nullptr;
        blow = health ? health->LastBlow() : PlayerHealth::Blow{};
        blow.source = rebase(blow.source, firstId, 0);
        blow.shooter = rebase(blow.shooter, firstId, 0);
        blowKnown = true;
        // Going back restarts the game and changes firstId, so the ids are put in the present
        // scene's terms only after this.
        Seek(at);
    }
    PlayerHealth::Blow named = blow;
    named.source = rebase(blow.source, 0, firstId);
    named.shooter = rebase(blow.shooter, 0, firstId);
    return named;
}

// Finds the point to show for a blow at game time `now`. The ids must belong to the present scene,
// as those from LastBlow do until the next Restart.
std::optional<Vec3> WhereTheBlowIs(const PlayerHealth::Blow& blow, double now) {
    using By = PlayerHealth::Blow::By;
    if (blow.by == By::Nothing) return std::nullopt;
    const auto livingEnemy = [](ObjectId id) -> const EnemyBase* {
        if (id == 0) return nullptr;
        for (const Ref<EnemyBase>& entry : EnemyBase::All)
            if (const EnemyBase* e = entry.Get(); e && e->IsAlive() && e->Object().Id() == id) return e;
        return nullptr;
    };
    const bool struck = now >= blow.time;
    // A living enemy is followed even after it has struck; the fixed spot is used once it is gone,
    // and before the blow a missing enemy gives nothing.
    if (blow.by == By::Contact) {
        if (const EnemyBase* e = livingEnemy(blow.source)) return e->Object().Position();
        if (struck) return blow.at;
        return std::nullopt;
    }
    if (struck) return blow.at;
    // Not fired yet, so the shooter stands in for the shot.
    if (now < blow.firedAt) {
        if (const EnemyBase* e = livingEnemy(blow.shooter)) return e->Object().Position();
        return std::nullopt;
    }
    // A pooled shot flies many times: this one is the firing of that moment.
    for (const Ref<Projectile>& entry : Projectile::Pool()) {
        const Projectile* shot = entry.Get();
        if (shot && shot->Object().Id() == blow.source && shot->Object().ActiveSelf() && shot->FiredAt() == blow.firedAt)
            return shot->Object().Position();
    }
    // The shot should be in the air but no active one matches, so the place of the hit is given.
    return blow.at;
}

// Every feed of the playback goes through here, which keeps `played` in step with the cursor.
// Feeds up to startFeed return their seconds but do not add to it.
double RunPlayback::FeedNext() {
    const SessionFeed* feed = Take(run.session, cursor);
    if (feed == nullptr) return 0.0;
    FeedOnce(side->Session(), *feed);
    if (cursor.fed == 1 && run.record.Daily()) BeginDaily(side->Session());
    const double seconds = SecondsOf(*feed);
    if (cursor.fed > startFeed) played += seconds;
    return seconds;
}

// Returns whether there is more to play, so a paused replay still says true.
bool RunPlayback::Advance(double realSeconds) {
    if (AtEnd()) return false;
    if (paused) return true;
    // A frame that took 2 s counts as 0.25 s, so a stall does not make the run leap ahead.
    owed += std::clamp(realSeconds, 0.0, 0.25) * speed;
    // A feed is given once the player's clock has reached the end of it, so
    // the run goes by at the speed it was played (times the speed chosen).
    while (!AtEnd()) {
        const SessionFeed& feed = run.session.feeds[cursor.entry];
        const double seconds = SecondsOf(feed);
        // With 0.05 s owed and steps of 0.02 s, two steps go in and 0.01 s waits for the next
        // frame. Feeds that take no time go in at once.
        if (seconds > owed) break;
        owed -= seconds;
        FeedNext();
    }
    return !AtEnd();
}

// Goes to the last feed that ends at or before the wanted time: with steps of 0.02 s, 0.05 lands
// on 0.04.
void RunPlayback::Seek(double seconds) {
    const auto start = WallClock::now();
    seconds = std::clamp(seconds, 0.0, length);
    if (seconds < played) Restart();
    // Read after Restart, which may have just made `sound` current; this is the output put back
    // after the jump.
    std::shared_ptr<AudioOutput> heard = AudioOutput::CurrentShared();
    AudioOutput::SetCurrent(SilentOutput());  // the jump itself is silent
    while (!AtEnd() && played + SecondsOf(run.session.feeds[cursor.entry]) <= seconds) FeedNext();
    AudioOutput::SetCurrent(heard);
    // Time owed from before the jump must not push the run on from its new place.
    owed = 0.0;
    seekMs = MillisecondsSince(start);
}
