#pragma once
// The game keeps a few things process-wide: the enemy registry, the shot and
// popup pools, the one game manager, room manager, hero and sound manager,
// the shared random source and the sequence that seeds new generators. A
// second game made in the same process (a replay being watched, a run being
// verified, the daily garden's bot) would take them over and leave the
// player's game pointing at the second game's objects.
//
// GameStatics::SetAside() moves them out of the way, leaving what a fresh
// launch has, and PutBack() returns them once the second game is gone:
//
//   GameStatics kept = GameStatics::SetAside();
//   { GameSession other(...); ... }     // destroyed before the put back
//   kept.PutBack();
//
// SideGame does this around a session of its own, with its own store and
// sound output, so nothing the second game does reaches the player's progress.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Scripts/DamageNumber.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/ObjectPool.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SoundManager.h"
#include "platform/compose/GameComposition.h"
#include "platform/core/Random.h"
#include "platform/core/Preferences.h"

class AudioOutput;
class FontLibrary;
class GameSession;

struct GameStatics {
    static GameStatics SetAside();
    void PutBack();

    std::vector<Ref<EnemyBase>> enemies;
    ObjectPool<Projectile> shots;
    ObjectPool<DamageNumber> popups;
    Ref<GameManager> gameManager;
    Ref<RoomManager> roomManager;
    Ref<PlayerController> hero;
    Ref<SoundManager> sound;
    Rng random{0};
    std::uint64_t defaultSeeds = 0;
};

// An output that plays nothing and keeps nothing.
std::shared_ptr<AudioOutput> SilentOutput();

// A game beside the player's: made with `seed` in a store of its own that
// holds only the two settings that move what a press hits, and a sound output
// of the caller's choosing (silent when null). Destroyed, it leaves the
// player's game exactly as it was.
class SideGame {
public:
    struct Settings {
        bool largeText = false;
        bool longStick = false;
    };

    SideGame(std::uint64_t seed, Settings settings, std::shared_ptr<AudioOutput> sound = nullptr,
             const SoundClips& clips = {}, std::shared_ptr<FontLibrary> fonts = nullptr);
    ~SideGame();
    SideGame(const SideGame&) = delete;
    SideGame& operator=(const SideGame&) = delete;

    GameSession& Session() { return *session; }
    MemoryPreferences& Store() { return store; }

private:
    GameStatics kept;
    PreferencesStore* hostStore = nullptr;
    std::shared_ptr<AudioOutput> hostSound;
    float hostGain = 1.0f;
    MemoryPreferences store;
    std::unique_ptr<GameSession> session;
};
