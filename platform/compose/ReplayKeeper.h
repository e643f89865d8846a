#pragma once
// Everything a host does with runs besides playing them, in one place both
// hosts share: it records the player's session, keeps the run that just ended,
// offers it on the end panel (RunOffers), plays it again (RunPlayback with a
// ReplayBar over it) while the player's game waits untouched, opens a run from
// a file or a link after checking it, and starts the daily garden.
//
// The host keeps driving its own session; each frame it asks Watching(): while
// a replay plays, the frame's input goes to Step (the player's stick and keys
// do not steer the replay: they work its controls) and the frame drawn is
// Shown()'s. The renderer moves to the replay's session and back.
//
//   keeper.Attach(*session);                        // after every new session
//   each frame:  if (keeper.Watching()) keeper.Step(seconds, input);
//                else { session->Step(seconds, input); keeper.AfterStep(); }
//                keeper.Shown(*session).Render(w, h);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compose/DailyPar.h"
#include "platform/compose/GameComposition.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/RunReplay.h"
#include "platform/compose/SessionRecord.h"
#include "platform/core/Ref.h"

class AudioOutput;
class FontLibrary;
class GameSession;
class ReplayBar;
class RunOffers;

class ReplayKeeper {
public:
    struct HostActions {
        // "Save replay" / "Share run": the host writes or shares the record
        // and returns the line the end panel shows ("Saved: ~/...").
        std::function<std::string(const RunRecord& record, const std::vector<std::uint8_t>& bytes)> keep;
        std::string keepLabel = "Save replay";
        // "Daily garden": the host makes a fresh session with this seed and
        // calls AttachDaily on it.
        std::function<void(std::uint64_t seed, int date)> daily;
        // The bot's par on a day's seed (PlayDailyPar), or nothing when the
        // host would rather it were played later (it then calls RefreshDaily
        // again); a host that offers no daily garden leaves it, and the bot,
        // out of its build.
        std::function<std::optional<DailyPar>(std::uint64_t seed)> par;
    };

    ReplayKeeper(HostActions actions, SoundClips clips, std::shared_ptr<FontLibrary> fonts);
    ~ReplayKeeper();

    // Starts recording `session` (made moments ago, nothing fed yet) and adds
    // the offers to its screens.
    void Attach(GameSession& session);
    // The same for a daily garden's session: its run begins at once.
    void AttachDaily(GameSession& session, int date);
    // The session is about to go (the host replaces or ends it).
    void Detach();

    // The daily garden in the host's place (its `daily` action calls this
    // with its own session): the session in `slot` goes, its renderer and
    // the clips it sounds with move on to a fresh one seeded with `seed`, made
    // as a fresh launch makes it, and its run begins at once. `replacing` is
    // called with true just before the old session goes and with false once
    // the new one is made, for whoever else holds the session.
    void StartDaily(std::unique_ptr<GameSession>& slot, std::uint64_t seed, int date,
                    const std::function<void(bool before)>& replacing);

    // After each Step or StepExactly of the player's session.
    void AfterStep();

    // The kept run: the last one ended in this session.
    const std::optional<RunRecord>& LastRun() const { return lastRun; }

    // A record from outside (a file, a link): checked first; a run that
    // verifies (or does not, but is of this build) is played, after the
    // verdict line, from its start. Returns the verdict line.
    std::string OpenShared(const std::vector<std::uint8_t>& envelope, bool fromLink);
    // Plays the kept run again from its start, or its last five seconds at
    // half speed.
    bool WatchLast(bool lastMoments);
    void StopWatching();

    bool Watching() const { return playback != nullptr; }
    void Step(float realSeconds, const InputSnapshot& input);
    GameSession& Shown(GameSession& live);
    RunPlayback* Playback() { return playback.get(); }
    // The strip over the replay (null while not watching).
    ReplayBar* Bar() const { return bar.Get(); }
    // Where the last moments follow what dealt the blow (in the arena), as of
    // the last frame shown; nothing when nothing is followed. The ring is
    // drawn there until the end panel comes up (it never covers the panel).
    const std::optional<Vec3>& Ringed() const { return ringed; }

    // The end panel's line under the offers (what came of a share, say), or
    // the title's when no run has ended yet.
    void Notice(const std::string& line);
    // The last verdict on a run from outside ("" before any).
    const std::string& LastVerdict() const { return lastVerdict; }
    // The title's daily line as it reads now ("" when there is none).
    std::string DailyLine() const;

    // The daily garden's par for today, played now if it is not kept yet
    // (a side game: not while watching). Attach leaves it to the second
    // AfterStep, after the first frame, so the title is not held up by it.
    void RefreshDaily();
    // The par is still to be played (Attach's, not yet reached).
    bool DailyParDue() const { return parDue; }

    static constexpr double LastMomentsSeconds = 5.0;

private:
    enum class Pending { None, Watch, LastMoments, Keep, Daily };

    bool Play(LoadedRun run, bool lastMoments, const std::string& verdict);
    void KeepEnded();
    void ShowBar();
    // The replayed game's end panel is up (its run has ended).
    bool EndPanelUp();
    // "Watch again": the run (or its last moments) from its start.
    void WatchAgain();
    void KeepTheEndPanelTheRuns();
    void RingTheBlow();
    void ShowDailyLine();

    static constexpr int ParAfterSteps = 2;

    HostActions actions;
    SoundClips clips;
    std::shared_ptr<FontLibrary> fonts;
    GameSession* live = nullptr;
    SessionRecorder recorder;
    RunWatch watch;
    bool largeText = false;
    bool textAuto = false;
    bool longStick = false;
    int dailyDate = 0;
    bool parDue = false;
    int parSteps = 0;
    std::optional<RunRecord> lastRun;
    Ref<RunOffers> offers;
    std::unique_ptr<RunPlayback> playback;
    Ref<ReplayBar> bar;
    bool lastMoments = false;
    std::optional<Vec3> ringed;
    bool halfSpeed = false;
    bool keysShow = false;  // the strip's focus ring shows (keys or a pad are in use)
    bool fromOutside = false;
    Pending pending = Pending::None;
    std::string lastVerdict;
    bool checked = false;     // lastRun was re-simulated
    bool replayable = false;  // and came out as it claims
};
