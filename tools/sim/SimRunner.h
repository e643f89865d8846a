#pragma once
// Playing whole runs: start a run, feed the bot's (or a script's) keys every
// frame, answer the draft, and stop when the run is won or lost or a time
// limit is reached. Also the per-run figures the memory check compares.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "Scripts/AbilityDraft.h"
#include "tools/sim/ScreenPoints.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"

namespace sim {

enum class RunOutcome { Won, Lost, TimedOut, Unfinished };

inline const char* OutcomeName(RunOutcome o) {
    switch (o) {
        case RunOutcome::Won: return "won";
        case RunOutcome::Lost: return "lost";
        case RunOutcome::TimedOut: return "timeout";
        case RunOutcome::Unfinished: return "unfinished";
    }
    return "?";
}

struct RunResult {
    int index = 0;
    RunOutcome outcome = RunOutcome::TimedOut;
    int roomReached = 0;
    int roomsCleared = 0;
    int coins = 0;
    double seconds = 0.0;  // game time from StartRun to the end
    std::uint64_t frames = 0;
    int spawns = 0;
    int kills = 0;
    float damageTaken = 0.0f;
};

// What is alive right after a run has been reset: the same every run, except
// that the pools may have grown to a new peak.
struct MemorySample {
    std::size_t objects = 0;          // scene objects that are not pooled
    std::size_t behaviours = 0;
    std::size_t routines = 0;
    std::size_t enemies = 0;          // EnemyBase::All
    std::size_t projectilePool = 0;
    std::size_t popupPool = 0;
    std::size_t spriteCache = 0;
    std::size_t liveHeapBytes = 0;    // 0 when the caller cannot measure it
};

// The keys for one frame: the bot's, or a script's.
using KeySource = std::function<Vec2(std::uint64_t frame)>;

class SimRunner {
public:
    // The runner's script stays with the host only while the runner lives.
    ~SimRunner() { game.Host().SetScript({}); }
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    SimRunner(SimGame& simGame, Bot& simBot) : game(simGame), bot(simBot) {
        game.Host().SetScript([this](std::uint64_t, InputSnapshot& input) {
            tapper.Fill(input);
            TraceDraftPick(game.Log(), input);
        });
    }

    // Keys from somewhere other than the bot (a scripted input), or nothing.
    KeySource keys;
    // Measures the process's live heap; may be left empty.
    std::function<std::size_t()> liveHeap;
    // A run that takes longer than this (game seconds) is stopped as timed out.
    double maxRunSeconds = 900.0;

    // Start a run ("PLAY" / "Play Again") and play it to its end.
    RunResult PlayRun(int index) {
        RunResult r;
        r.index = index;
        const double start = game.Time();
        const std::uint64_t startFrame = game.GetScene().GetClock().FrameCount();
        StartRun();
        // One frame lets the reset's destructions go before the sample.
        StepOnce();
        samples.push_back(Sample());
        while (true) {
            GameManager* gm = game.Game();
            if (!gm) break;
            if (gm->State() == GameState::Win) {
                r.outcome = RunOutcome::Won;
                break;
            }
            if (gm->State() == GameState::GameOver) {
                r.outcome = RunOutcome::Lost;
                break;
            }
            if (game.Time() - start > maxRunSeconds) {
                r.outcome = RunOutcome::TimedOut;
                break;
            }
            if (gm->State() == GameState::Draft) PickCard();
            StepOnce();
        }
        const GameManager* gm = game.Game();
        const RoomManager* rooms = game.Rooms();
        r.roomReached = rooms ? rooms->CurrentRoom() : 0;
        r.roomsCleared = gm ? gm->RoomsCleared() : 0;
        r.coins = gm ? gm->RunCoins() : 0;
        r.seconds = game.Time() - start;
        r.frames = game.GetScene().GetClock().FrameCount() - startFrame;
        r.spawns = game.Probe().spawns;
        r.kills = game.Probe().deaths;
        r.damageTaken = game.Probe().heroDamageTaken;
        return r;
    }

    // "PLAY" on the title screen or "Play Again" on the end panel, pressed
    // through the pointer; straight to the game manager when no such button
    // can be pressed (a scene without screens).
    void StartRun() {
        game.Probe().BeginRun();
        GameManager* gm = game.Game();
        if (!gm) return;
        // Every fourth finished run the bot goes back to the title screen with
        // "Main Menu" first, as a player taking a break would.
        const bool finished = gm->State() == GameState::GameOver || gm->State() == GameState::Win;
        if (finished && ++runsEnded % MainMenuEvery == 0) {
            Press([this] { return screens::FindButtonCenter(game.GetScene(), "Main Menu"); },
                  [gm] { return gm->State() == GameState::Menu; });
        }
        const char* label = gm->State() == GameState::Menu ? "PLAY" : "Play Again";
        if (Press([this, label] { return screens::FindButtonCenter(game.GetScene(), label); },
                  [gm] { return gm->State() == GameState::Playing; }))
            return;
        game.StartRun();
    }

    // Take a card on the draft screen; false when no card can be pressed
    // (none shown, or the cards are still rising into place: the bot reads
    // them first, as a player does, and presses once they take presses).
    bool PickCard() {
        const std::optional<Vec2> at = QueueCard();
        if (!at) return false;
        GameManager* gm = game.Game();
        for (int i = 0; i < 6 && gm && gm->State() == GameState::Draft; ++i) StepOnce();
        return !gm || gm->State() != GameState::Draft;
    }

    // Chooses a card and queues the click on it, without stepping; nothing
    // when no card takes a press yet.
    std::optional<Vec2> QueueCard() {
        const AbilityDraft* draft = game.Refs().draft.Get();
        if (!draft || !draft->CardsReady()) return std::nullopt;
        std::vector<std::string> ids;
        for (const AbilityDef& a : draft->CurrentChoices()) ids.push_back(a.id);
        if (ids.empty()) return std::nullopt;
        int pick = bot.PickCard ? bot.PickCard(ids) : 0;
        if (pick < 0 || pick >= static_cast<int>(ids.size())) pick = 0;
        // The trace notes the pick when the press goes in (TraceDraftPick), so
        // a replay of the session, which has no bot, tells it the same way.
        const std::string card = "DraftCard" + std::to_string(pick);
        const std::optional<Vec2> at = screens::FindNamedButtonCenter(game.GetScene(), card);
        if (at) tapper.Queue(*at);
        return at;
    }

    // One frame as the bot plays it when the frames are counted (--frames):
    // on the draft, once the cards take presses, it clicks its card (the
    // press and the release land in this frame and the next), so a fixed
    // number of frames plays on through every draft instead of waiting on it.
    void StepPlaying() {
        const GameManager* gm = game.Game();
        if (gm && gm->State() == GameState::Draft && !tapper.Busy()) QueueCard();
        StepOnce();
    }

    // Step one frame with this frame's keys.
    void StepOnce() {
        const std::uint64_t frame = game.GetScene().GetClock().FrameCount();
        const Vec2 k = keys ? keys(frame) : bot.Decide();
        InputSnapshot& base = game.Host().BaseInput();
        base.axisHorizontal = k.x;
        base.axisVertical = k.y;
        game.Step();
    }

    MemorySample Sample() const {
        MemorySample m;
        const Scene& scene = game.GetScene();
        m.projectilePool = Projectile::Pool().size();
        m.popupPool = DamageNumber::Pool().size();
        m.objects = scene.ObjectCount() - m.projectilePool - m.popupPool;
        m.behaviours = scene.BehaviourCount();
        m.routines = scene.RoutineCount();
        m.enemies = EnemyBase::All.size();
        m.spriteCache = SpriteFactory::CacheSize();
        m.liveHeapBytes = liveHeap ? liveHeap() : 0;
        return m;
    }

    const std::vector<MemorySample>& Samples() const { return samples; }

    // Whether memory stayed flat over the runs played so far; the reasons
    // when it did not. Needs at least four runs to compare halves.
    std::vector<std::string> CheckMemory(int peakShots, int peakPopups) const {
        std::vector<std::string> problems;
        if (samples.size() < 4) return problems;
        const MemorySample& first = samples.front();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const MemorySample& s = samples[i];
            const std::string run = "run " + std::to_string(i + 1) + ": ";
            if (s.objects != first.objects)
                problems.push_back(run + "scene objects after the reset " + std::to_string(s.objects) +
                                   ", first run " + std::to_string(first.objects));
            if (s.enemies != 0) problems.push_back(run + std::to_string(s.enemies) + " enemies left after the reset");
            if (s.routines > 1)
                problems.push_back(run + std::to_string(s.routines) + " routines after the reset (one spawn sequence expected)");
            if (s.spriteCache != first.spriteCache && i > 0 && s.spriteCache > samples[i - 1].spriteCache + 8)
                problems.push_back(run + "sprite cache grew to " + std::to_string(s.spriteCache));
        }
        const MemorySample& last = samples.back();
        // A pool that failed to reuse its entries would grow with every shot
        // ever fired; one that reuses stays near its busiest moment.
        if (static_cast<int>(last.projectilePool) > 2 * peakShots + 16)
            problems.push_back("projectile pool " + std::to_string(last.projectilePool) + " for at most " +
                               std::to_string(peakShots) + " shots in flight");
        if (static_cast<int>(last.popupPool) > 2 * peakPopups + 16)
            problems.push_back("damage number pool " + std::to_string(last.popupPool) + " for at most " +
                               std::to_string(peakPopups) + " on screen");
        if (liveHeap) {
            // After the first half of the session the heap must not keep
            // climbing: compare the peaks of the two halves.
            const std::size_t half = samples.size() / 2;
            std::size_t firstPeak = 0, secondPeak = 0;
            for (std::size_t i = 1; i < samples.size(); ++i)
                (i < half ? firstPeak : secondPeak) = std::max(i < half ? firstPeak : secondPeak, samples[i].liveHeapBytes);
            const std::size_t allowance = firstPeak / 20 + 256 * 1024;
            if (secondPeak > firstPeak + allowance)
                problems.push_back("live heap after the reset rose from " + std::to_string(firstPeak) + " to " +
                                   std::to_string(secondPeak) + " bytes");
        }
        return problems;
    }

private:
    // Click where `find` says and step until `done` (a click takes two
    // frames). A screen that has just come up takes no press: the bot waits
    // for it as a player does, up to a second.
    bool Press(const std::function<std::optional<Vec2>()>& find, const std::function<bool()>& done) {
        std::optional<Vec2> at = find();
        for (int i = 0; i < SettleFrames && !at; ++i) {
            StepOnce();
            at = find();
        }
        if (!at) return false;
        tapper.Queue(*at);
        for (int i = 0; i < 6 && !done(); ++i) StepOnce();
        return done();
    }

    SimGame& game;
    Bot& bot;
    static constexpr int MainMenuEvery = 4;
    static constexpr int SettleFrames = 60;
    screens::Tapper tapper;
    int runsEnded = 0;
    std::vector<MemorySample> samples;
};

}  // namespace sim
