#pragma once
// A headless game for the simulator and the end-to-end tests: a fresh scene,
// seeded random sources, a traced preferences store and audio output, and the
// game's objects wired together.
//
// ComposeSimScene() is the one place that decides what the scene holds. Until
// the game's own composition exists it builds the least a run needs: a game
// manager, a room manager, the hero and a sound manager, with the game
// manager's references set. When the real composition lands, call it from
// there instead and keep the references this struct hands out.

#include <cstdint>
#include <memory>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/hosts/headless/HeadlessHost.h"
#include "tools/sim/SimTrace.h"

namespace sim {

// The game's objects in one composed scene.
struct SimRefs {
    Ref<GameManager> game;
    Ref<RoomManager> rooms;
    Ref<PlayerController> hero;
    Ref<SoundManager> sound;
};

// A short silent clip per cue, named as the cue, so the trace shows which cue
// sounded without reading the generated sound files.
inline std::shared_ptr<const AudioClip> SilentClip(const char* name) {
    return std::make_shared<const AudioClip>(name, 8000, std::vector<float>(8, 0.0f));
}

inline SimRefs ComposeSimScene(Scene& scene) {
    SimRefs refs;
    SceneObject* soundObj = scene.CreateObject("SoundManager");
    SoundManager* sound = soundObj->AddBehaviour<SoundManager>();
    sound->shootClip = SilentClip("shoot");
    sound->hitClip = SilentClip("hit");
    sound->enemyDownClip = SilentClip("enemy_down");
    sound->hurtClip = SilentClip("hurt");
    sound->draftClip = SilentClip("draft");
    sound->winClip = SilentClip("win");
    sound->loseClip = SilentClip("lose");
    refs.sound = sound;

    SceneObject* heroObj = scene.CreateObject("Player");
    heroObj->SetPosition({GameManager::SpawnX, GameManager::SpawnY, 0.0f});
    refs.hero = heroObj->AddBehaviour<PlayerController>();

    refs.rooms = scene.CreateObject("RoomManager")->AddBehaviour<RoomManager>();

    GameManager* gm = scene.CreateObject("GameManager")->AddBehaviour<GameManager>();
    gm->roomManager = refs.rooms;
    gm->player = refs.hero;
    refs.game = gm;
    return refs;
}

// Forget the process-wide registries, so every simulated game starts as a
// fresh process would.
inline void ResetProcessState() {
    EnemyBase::ResetForTests();
    Projectile::ResetForTests();
    DamageNumber::ResetForTests();
    PlayerController::ResetForTests();
    SoundManager::ResetForTests();
}

class SimGame {
public:
    static constexpr float DefaultFrameTime = 1.0f / 60.0f;

    explicit SimGame(std::uint64_t seed, float frameTime = DefaultFrameTime)
        : prefs(std::make_unique<TracingPreferences>(log)),
          audio(std::make_shared<TracingAudioOutput>(log)) {
        // Seeded before anything is made, so the same seed is the same game.
        Random::InitState(seed);
        Rng::SeedDefaults(seed);
        ResetProcessState();
        Preferences::SetCurrent(prefs.get());
        AudioOutput::SetCurrent(audio);
        scene = std::make_unique<Scene>();
        log.scene = scene.get();
        refs = ComposeSimScene(*scene);
        // Made last, so its late step sees everything the frame did.
        probe = scene->CreateObject("SimProbe")->AddBehaviour<TraceProbe>();
        probe->log = &log;
        host = std::make_unique<HeadlessHost>(*scene, frameTime);
    }

    ~SimGame() {
        host.reset();
        scene.reset();
        ResetProcessState();
        Preferences::SetCurrent(nullptr);
        AudioOutput::SetCurrent(nullptr);
    }

    SimGame(const SimGame&) = delete;
    SimGame& operator=(const SimGame&) = delete;

    Scene& GetScene() { return *scene; }
    HeadlessHost& Host() { return *host; }
    TraceLog& Log() { return log; }
    TraceProbe& Probe() { return *probe.Get(); }
    TracingPreferences& Store() { return *prefs; }
    TracingAudioOutput& Audio() { return *audio; }
    const SimRefs& Refs() const { return refs; }

    GameManager* Game() const { return refs.game.Get(); }
    RoomManager* Rooms() const { return refs.rooms.Get(); }
    PlayerController* Hero() const { return refs.hero.Get(); }

    double Time() const { return scene->GetClock().TimeDouble(); }

    // "PLAY" / "Play Again". Looked at at once, so the trace stamps the run's
    // first room with the moment it started.
    void StartRun() {
        if (GameManager* gm = Game()) gm->StartRun();
        probe->BeginRun();
        probe->Observe();
    }

    void Step() { host->Step(); }

private:
    TraceLog log;
    std::unique_ptr<TracingPreferences> prefs;
    std::shared_ptr<TracingAudioOutput> audio;
    std::unique_ptr<Scene> scene;
    SimRefs refs;
    Ref<TraceProbe> probe;
    std::unique_ptr<HeadlessHost> host;
};

}  // namespace sim
