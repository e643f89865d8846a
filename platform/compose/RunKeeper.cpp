#include "platform/compose/RunKeeper.h"

#include <chrono>
#include <cstring>

#include "Scripts/ContinueOffer.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PauseMenu.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/RunSnapshot.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Terminal.h"
#include "platform/core/Vibration.h"
#include "platform/storage/RunStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"

#ifndef MOSSGLADE_BUILD_ID
#define MOSSGLADE_BUILD_ID "dev"
#endif

namespace {

// Sound and vibration while a record is played back: what the player heard
// the first time is not heard again in a burst.
class Mute : public AudioOutput {
public:
    void Play(const std::shared_ptr<const AudioClip>&, float, float) override {}
};

class Quiet {
public:
    Quiet() : audio(AudioOutput::CurrentShared()), motor(Vibration::CurrentShared()) {
        AudioOutput::SetCurrent(std::make_shared<Mute>());
        Vibration::SetCurrent(std::make_shared<RecordingVibration>(motor->CanVibrate()));
    }
    ~Quiet() {
        AudioOutput::SetCurrent(audio);
        Vibration::SetCurrent(motor);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    std::shared_ptr<AudioOutput> audio;
    std::shared_ptr<Vibration> motor;
};

// Nothing held: the snapshot a pause lets go with.
InputSnapshot Released(const InputSnapshot& now) {
    InputSnapshot in;
    in.mousePosition = now.mousePosition;
    in.mousePresent = now.mousePresent;
    in.screenWidth = now.screenWidth;
    in.screenHeight = now.screenHeight;
    return in;
}

}  // namespace

std::string RunKeeper::ThisBuild() {
    // The compile time of this file tells two builds of one version apart,
    // and the replay's checks catch a build this does not.
    return std::string(MOSSGLADE_BUILD_ID) + " " + __DATE__ + " " + __TIME__;
}

RunKeeper::RunKeeper(GameSession& s, RunStore& st, std::string buildId)
    : session(s), store(st), build(std::move(buildId)) {
    session.SetRecorder(&recorder);
    if (const RoomManager* rooms = session.Game().roomManager.Get()) roomsStarted = rooms->RoomsStarted();
    pauseToken = session.PauseChanged().Add([this] {
        // A pause is a moment the player may not come back from.
        if (session.Paused() && !replaying) WriteNow();
        PauseMenu* pause = session.Game().pauseMenu.Get();
        if (session.Paused() || hintText.empty() || !pause || !pause->Hint()) return;
        pause->Hint()->text = hintText;
        hintText.clear();
    });
    if (ContinueOffer* offer = session.Game().continueOffer.Get()) {
        offer->ContinueChosen.Add([this] { continueAsked = true; });
        offer->NewRunChosen.Add([this] { NewRun(); });
    }
}

RunKeeper::~RunKeeper() {
    session.SetRecorder(nullptr);
    session.PauseChanged().Remove(pauseToken);
    if (ContinueOffer* offer = session.Game().continueOffer.Get()) {
        offer->ContinueChosen.Clear();
        offer->NewRunChosen.Clear();
    }
}

void RunKeeper::Open() {
    RunStore::Opened opened = store.Open();
    if (keeping && opened.run) {
        // A store that opens late (the web page's) found a run while this
        // copy already plays one of its own: the found run ends as a new run
        // would end it, its coins banked.
        MetaSave::AddCoins(opened.run->checks.runCoins);
        opened.run.reset();
    }
    offered = std::move(opened.run);
    const ComposedGame& game = session.Game();
    if (ContinueOffer* offer = game.continueOffer.Get()) {
        if (offered)
            offer->Offer(offered->room);
        else
            offer->Withdraw();
    }
    if (MainMenu* menu = game.mainMenu.Get()) {
        menu->note = opened.notice;
        menu->RefreshRecord();
    }
    if (!opened.notice.empty()) Terminal::Say(opened.notice);
}

KeptRunChecks RunKeeper::ChecksNow() const {
    KeptRunChecks checks;
    const ComposedGame& game = session.Game();
    if (const GameManager* gm = game.gameManager.Get()) checks.runCoins = gm->RunCoins();
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFFu)) * 16777619u;
    };
    const PlayerController* hero = game.hero.Get();
    if (const PlayerHealth* health = hero ? hero->Health() : nullptr) {
        checks.heroHp = health->currentHp;
        mix(hero->Object().Position().x);
        mix(hero->Object().Position().y);
        mix(health->currentHp);
    }
    for (const Ref<EnemyBase>& e : EnemyBase::All) {
        if (!e.Get() || !e->IsAlive()) continue;
        ++checks.enemies;
        mix(e->Object().Position().x);
        mix(e->Object().Position().y);
        mix(e->currentHp);
    }
    checks.world = hash;
    return checks;
}

void RunKeeper::AfterFrame(double realSeconds) {
    if (continueAsked) {
        continueAsked = false;
        Continue();
        return;
    }
    const ComposedGame& game = session.Game();
    const GameManager* gm = game.gameManager.Get();
    const RoomManager* rooms = game.roomManager.Get();
    if (!gm || !rooms) return;
    const GameState state = gm->State();
    if (keeping && (state == GameState::Menu || state == GameState::GameOver || state == GameState::Win))
        EndKeeping();
    if (rooms->RoomsStarted() != roomsStarted) {
        roomsStarted = rooms->RoomsStarted();
        Capture();
    }
    if (!keeping) return;
    if (!session.Paused()) sinceWrite += realSeconds;
    if (sinceWrite >= WriteEvery) Write();
}

void RunKeeper::Capture() {
    std::optional<RunSnapshot> snap = RunSnapshot::Capture(session.GetScene());
    if (!snap) return;
    snapshot = snap->Encode();
    room = snap->room;
    recorder.Restart();
    keeping = true;
    // A new run of this copy takes the place of whatever was kept there.
    offered.reset();
    Write();
}

void RunKeeper::EndKeeping() {
    keeping = false;
    snapshot.clear();
    store.Clear();
}

void RunKeeper::NewRun() {
    // The kept run ends as a loss would: its coins are banked.
    if (offered) MetaSave::AddCoins(offered->checks.runCoins);
    offered.reset();
    store.Clear();
}

void RunKeeper::WriteNow() {
    if (keeping && recorder.Feeds() != feedsAtWrite) Write();
}

void RunKeeper::Write() {
    sinceWrite = 0.0;
    if (!keeping) return;
    KeptRun run;
    run.build = build;
    run.room = room;
    run.snapshot = snapshot;
    run.recording = recorder.Bytes();
    run.checks = ChecksNow();
    std::vector<std::uint8_t> bytes = run.Encode();
    if (bytes.size() > KeptRun::MaxBytes) {
        // A record too long to keep: the room start is kept on its own.
        run.recording.clear();
        bytes = run.Encode();
    }
    feedsAtWrite = recorder.Feeds();
    lastBytes = bytes.size();
    if (store.Write(bytes)) {
        ++writes;
        bytesWritten += bytes.size();
        trouble.clear();
        return;
    }
    const std::string why = store.Trouble();
    if (why != trouble) Terminal::Say("the run in progress could not be kept: " + why);
    trouble = why;
}

bool RunKeeper::Replay(const KeptRun& run) {
    std::string why;
    std::optional<SessionRecording> record = SessionRecording::Decode(run.recording, &why);
    if (!record) return false;
    Quiet quiet;
    replaying = true;
    for (const SessionFeed& feed : record->feeds) session.Feed(feed);
    replaying = false;
    replayedSteps = record->Steps();
    return ChecksNow() == run.checks;
}

void RunKeeper::Continue() {
    if (!offered) return;
    const KeptRun run = std::move(*offered);
    offered.reset();
    const ComposedGame& game = session.Game();
    if (ContinueOffer* offer = game.continueOffer.Get()) offer->Withdraw();
    std::string why;
    std::optional<RunSnapshot> snap = RunSnapshot::Decode(run.snapshot, &why);
    if (!snap) {
        // The file was whole but its room start is not one this build reads.
        if (MainMenu* menu = game.mainMenu.Get()) {
            menu->note = std::string(KeptRun::Explain(KeptRun::Problem::Damaged));
            menu->RefreshRecord();
        }
        Terminal::Say("the kept run's room start cannot be read: " + why);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    UIRoot* root = game.uiRoot.Get();
    const ScreenInsets insets = root ? root->safeArea : ScreenInsets{};
    const bool away = session.PausedFor(PauseReason::FocusLost);
    bool exact = false;
    snap->Restore(session.GetScene(), &exact);
    recorder.Restart();
    replayedSteps = 0;
    bool replayed = exact && run.build == build && Replay(run);
    if (!replayed) {
        // Another build, or a replay that did not arrive where the run was:
        // the room starts again, from its own snapshot.
        snap->Restore(session.GetScene());
        recorder.Restart();
    }
    lastContinue = replayed ? Outcome::Replayed : Outcome::RoomStart;
    snapshot = run.snapshot;
    room = snap->room;
    keeping = true;
    if (const RoomManager* rooms = game.roomManager.Get()) roomsStarted = rooms->RoomsStarted();
    if (onPutBack) onPutBack();
    // The record's last screen edges and attention were the old device's.
    if (root && !(root->safeArea == insets)) session.SetSafeArea(insets);
    if (session.PausedFor(PauseReason::FocusLost) && !away) session.Resume(PauseReason::FocusLost);
    GameManager* gm = game.gameManager.Get();
    if (gm && gm->State() == GameState::Playing && !gm->Paused())
        session.Pause(PauseReason::Asked, Released(session.GetScene().Input()));
    if (!replayed) {
        if (PauseMenu* pause = game.pauseMenu.Get(); pause && pause->Hint()) {
            // Said on this pause only: the hint's own words come back with play.
            if (hintText.empty()) hintText = pause->Hint()->text;
            pause->Hint()->text = UpdatedNote;
            pause->Hint()->Object().SetActive(true);
        }
    }
    replayMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Terminal::Say(replayed ? "the kept run goes on in room " + std::to_string(room) + " (" +
                                 std::to_string(replayedSteps) + " steps played again in " +
                                 std::to_string(static_cast<int>(replayMs)) + " ms)"
                           : "the kept run starts room " + std::to_string(room) + " again");
    Write();
}
