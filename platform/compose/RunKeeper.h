#pragma once
// Keeps the run in progress on the device, so that a closed window, a killed
// app or a discarded tab costs the player nothing: the run's room-start
// snapshot (RunSnapshot) and the session's record since then (the recorder is
// attached to the session for the keeper's whole life), written to a RunStore
// at every room start, at least every WriteEvery seconds of play, and at once
// whenever the host says the player may be gone (WriteNow).
//
//   RunKeeper keeper(session, store);
//   keeper.Open();                         // the title offers a kept run
//   each frame:  session.Step(...);  keeper.AfterFrame(realSeconds);
//   focus lost, window closing, page hidden, app to background:  keeper.WriteNow();
//
// Continue (the title's button, or the answer to PLAY's question) puts the run
// back between two frames: the snapshot is restored and, when this build wrote
// the run, the record is played into the session to its last feed with sound
// and vibration off; the hero's hit points, the run's coins and the number of
// enemies must then be what was kept. When the build differs or they are not,
// the room starts again and the pause panel says "The game was updated, so
// this room starts again". Either way the run waits on the pause panel.
//
// "New run" banks the kept run's coins as a loss would and forgets it; a
// death, a win and "Quit run" end the kept run as they end the run.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/compose/SessionRecord.h"
#include "platform/storage/KeptRunFile.h"

class GameSession;
class RunStore;

class RunKeeper {
public:
    static constexpr double WriteEvery = 2.0;
    static constexpr const char* UpdatedNote = "The game was updated, so this room starts again";

    // The build that writes and replays kept runs: a record plays the same
    // game only in the build that made it.
    static std::string ThisBuild();

    RunKeeper(GameSession& session, RunStore& store, std::string build = ThisBuild());
    ~RunKeeper();
    RunKeeper(const RunKeeper&) = delete;
    RunKeeper& operator=(const RunKeeper&) = delete;

    // Takes this copy's place in the store and offers what is kept there on
    // the title (or says in one line why not).
    void Open();
    // After every frame the host stepped: room starts, ended runs, a Continue
    // to carry out, the regular write.
    void AfterFrame(double realSeconds);
    // Writes the kept run now, if there is one and anything changed.
    void WriteNow();

    // A run of this copy is being kept.
    bool Keeping() const { return keeping; }
    // The run the title offers, if any.
    const std::optional<KeptRun>& Offered() const { return offered; }
    // What the last Continue did: replayed to the kept moment, or started the
    // room again.
    enum class Outcome { None, Replayed, RoomStart };
    Outcome LastContinue() const { return lastContinue; }
    // Game steps the last Continue played, and how long it took (ms).
    std::uint64_t ReplayedSteps() const { return replayedSteps; }
    double ReplayMs() const { return replayMs; }
    // Bytes of the last write, every write's bytes summed, and writes made.
    std::size_t LastBytes() const { return lastBytes; }
    std::uint64_t BytesWritten() const { return bytesWritten; }
    int Writes() const { return writes; }
    // Why the last write failed ("" when it did not).
    const std::string& Trouble() const { return trouble; }
    // Called when a Continue has put the run back, before it is paused (a
    // test compares the world with the kept one here).
    std::function<void()> onPutBack;
    // What the game looks like now, as a kept run's checks.
    KeptRunChecks ChecksNow() const;

private:
    void Capture();
    void Continue();
    void NewRun();
    void EndKeeping();
    bool Replay(const KeptRun& run);
    void Write();

    GameSession& session;
    RunStore& store;
    std::string build;
    SessionRecorder recorder;
    std::optional<KeptRun> offered;
    std::vector<std::uint8_t> snapshot;  // this copy's room start
    std::int32_t room = 0;
    bool keeping = false;
    bool continueAsked = false;
    bool replaying = false;
    int roomsStarted = 0;
    double sinceWrite = 0.0;
    std::size_t feedsAtWrite = 0;
    Outcome lastContinue = Outcome::None;
    std::uint64_t replayedSteps = 0;
    double replayMs = 0.0;
    std::size_t lastBytes = 0;
    std::uint64_t bytesWritten = 0;
    int writes = 0;
    std::string trouble;
    std::string hintText;  // the pause hint's own words while it says the room starts again
    std::uint32_t pauseToken = 0;
};
