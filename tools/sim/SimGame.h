#pragma once
// A headless game for the simulator and the end-to-end tests: a fresh scene,
// seeded random sources, a traced preferences store and audio output, and the
// game's objects wired together.
//
// The scene is the game's own, in the GameSession every host drives: the same
// objects, screens and references a player's game has, with silent stand-in
// clips named after the cues so the trace shows which cue sounded. It has no
// renderer; the headless host steps it with a fixed frame time.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/FirstRunHint.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SoundCue.h"
#include "Scripts/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Preferences.h"
#include "platform/core/Scene.h"
#include "platform/compose/GameSession.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "tools/sim/SimTrace.h"

namespace sim {

// A short silent clip per cue, named as the cue.
inline std::shared_ptr<const AudioClip> SilentClip(std::string name) {
    return std::make_shared<const AudioClip>(std::move(name), 8000, std::vector<float>(8, 0.0f));
}

inline SoundClips SilentClips() {
    SoundClips clips;
    for (const SoundCueInfo& c : SoundCues) clips[c.cue] = SilentClip(std::string(c.name));
    return clips;
}

class SimGame {
public:
    static constexpr float DefaultFrameTime = 1.0f / 60.0f;

    // `recorder`, when given, sees everything the session is fed from its
    // first frame on.
    explicit SimGame(std::uint64_t seed, float frameTime = DefaultFrameTime, SessionRecorder* recorder = nullptr)
        : prefs(std::make_unique<TracingPreferences>(log)),
          audio(std::make_shared<TracingAudioOutput>(log)) {
        ResetGameStatics();  // every simulated game starts as a fresh launch
        Preferences::SetCurrent(prefs.get());
        // The bot plays as a player who has seen the first-run hint, so its
        // finishing is no store write in the trace of the designed game.
        prefs->MemoryPreferences::SetInt(FirstRunHint::DoneKey, 1);
        AudioOutput::SetCurrent(audio);
        // The session seeds every random source before it makes anything, so
        // the same seed is the same game.
        session = std::make_unique<GameSession>(SilentClips(), nullptr, seed);
        if (recorder) session->SetRecorder(recorder);
        log.scene = &session->GetScene();
        // Made last, so its late step sees everything the frame did.
        probe = session->GetScene().CreateObject("SimProbe")->AddBehaviour<TraceProbe>();
        probe->log = &log;
        host = std::make_unique<HeadlessHost>(*session, frameTime);
    }

    ~SimGame() {
        host.reset();
        session.reset();
        ResetGameStatics();  // every simulated game starts as a fresh launch
        Preferences::SetCurrent(nullptr);
        AudioOutput::SetCurrent(nullptr);
    }

    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    Scene& GetScene() { return session->GetScene(); }
    GameSession& Session() { return *session; }
    HeadlessHost& Host() { return *host; }
    TraceLog& Log() { return log; }
    TraceProbe& Probe() { return *probe.Get(); }
    TracingPreferences& Store() { return *prefs; }
    TracingAudioOutput& Audio() { return *audio; }
    const ComposedGame& Refs() const { return session->Game(); }

    GameManager* Game() const { return Refs().gameManager.Get(); }
    RoomManager* Rooms() const { return Refs().roomManager.Get(); }
    PlayerController* Hero() const { return Refs().hero.Get(); }

    double Time() const { return session->GetScene().GetClock().TimeDouble(); }

    // Start a run straight away, as "PLAY" / "Play Again" would. Looked at at
    // once, so the trace stamps the run's first room with the moment it began.
    // (SimRunner presses the buttons themselves.)
    void StartRun() {
        probe->BeginRun();
        if (GameManager* gm = Game()) gm->StartRun();
        probe->Observe();
    }

    void Step() { host->Step(); }

    // Plays a recorded session back into this one (made with its seed); the
    // trace tells the same story as when it was recorded.
    void Replay(const SessionRecording& record) {
        host->Play(record, [this](const SessionFeed& feed) {
            if (feed.kind == SessionFeed::Kind::Step || feed.kind == SessionFeed::Kind::StepExactly)
                TraceDraftPick(log, feed.input);
        });
    }

private:
    TraceLog log;
    std::unique_ptr<TracingPreferences> prefs;
    std::shared_ptr<TracingAudioOutput> audio;
    std::unique_ptr<GameSession> session;
    Ref<TraceProbe> probe;
    std::unique_ptr<HeadlessHost> host;
};

}  // namespace sim
