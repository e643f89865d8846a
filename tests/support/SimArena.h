#pragma once
// A small arena for enemy and room tests: a fresh scene with a game manager in
// the Playing state, a hero who neither walks nor shoots (his controller is
// switched off, so seeds never interfere with what a test measures), an
// in-memory store and a recording audio output, and optionally a room manager.
//
//   SimArena arena;                       // hero at (0, 0)
//   auto* weed = arena.Spawn<WeedChaser>({3, 0, 0});
//   arena.Step();                         // start step, then the first frame

#include <cstdint>
#include <memory>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Preferences.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/compose/GameComposition.h"

class SimArena {
public:
    static constexpr float FrameTime = 1.0f / 60.0f;

    struct Options {
        bool roomManager = false;
        // Wire the game manager to the room manager, so runs start rooms.
        bool wireRooms = false;
        bool heroActs = false;
        std::uint64_t seed = 20261222;
    };

    SimArena() : SimArena(Options{}) {}
    explicit SimArena(Options o) {
        Random::InitState(o.seed);
        Rng::SeedDefaults(o.seed);
        ResetGameStatics();
        Preferences::SetCurrent(&store);
        AudioOutput::SetCurrent(nullptr);
        scene = std::make_unique<Scene>();
        SceneObject* heroObj = scene->CreateObject("Player");
        hero = heroObj->AddBehaviour<PlayerController>();
        hero->enabled = o.heroActs;
        if (o.roomManager) rooms = scene->CreateObject("RoomManager")->AddBehaviour<RoomManager>();
        game = scene->CreateObject("GameManager")->AddBehaviour<GameManager>();
        game->player = hero;
        if (o.wireRooms) game->roomManager = rooms;
        if (!o.wireRooms) {
            // Playing without a room manager: no room starts by itself.
            game->StartRun();
            hero->Object().SetPosition({0.0f, 0.0f, 0.0f});
        }
    }

    ~SimArena() {
        scene.reset();
        ResetGameStatics();
        Preferences::SetCurrent(nullptr);
        AudioOutput::SetCurrent(nullptr);
    }

    SimArena(const SimArena&) = delete;
    SimArena& operator=(const SimArena&) = delete;


    // An enemy of kind T at pos, attached now; its start step runs in the next
    // Step(). Fields are the class defaults unless the test changes them.
    template <class T>
    T* Spawn(Vec3 pos, const char* name = "Enemy") {
        SceneObject* obj = scene->CreateObject(name);
        obj->SetPosition(pos);
        return obj->AddBehaviour<T>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Step(FrameTime);
    }
    double Time() const { return scene->GetClock().TimeDouble(); }

    void PlaceHero(Vec3 p) { hero->Object().SetPosition(p); }
    Vec3 HeroPos() const { return hero->Object().Position(); }
    PlayerHealth& HeroHealth() const { return *hero->Health(); }

    // Enemy spit (fromPlayer false) or seeds currently flying, in pool order:
    // a fan's seeds are fired, and so listed, in order of increasing angle.
    static std::vector<const Projectile*> Shots(bool fromPlayer) {
        std::vector<const Projectile*> shots;
        for (const Ref<Projectile>& p : Projectile::Pool())
            if (const Projectile* shot = p.Get(); shot && shot->Object().ActiveSelf() && shot->fromPlayer == fromPlayer)
                shots.push_back(shot);
        return shots;
    }
    int ActiveShots(bool fromPlayer) const { return static_cast<int>(Shots(fromPlayer).size()); }

    MemoryPreferences store;
    std::unique_ptr<Scene> scene;
    PlayerController* hero = nullptr;
    RoomManager* rooms = nullptr;
    GameManager* game = nullptr;
};
