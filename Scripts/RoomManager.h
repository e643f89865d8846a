#pragma once
// Turns a run into rooms: the number of the room in play, the arena's size,
// each room's spawn sequence (a timed routine that brings the wave in from the
// arena's edge one enemy after another), the kind, place and strength of every
// enemy, the boss and its minions, and the clear check that reports an empty
// room to the game manager.
//
// Called by the game manager: ResetRooms() when a run starts and on the way
// back to the title screen, StartRoom(1) at the start of a run, StartRoom(n+1)
// after a power-up was picked. The boss calls SpawnMinion(). The HUD reads
// CurrentRoom() and IsBossRoom().
//
// A spawn sequence belongs to its room: a reset or a new room stops the one
// still running, so a quick "Play Again" after a death mid-wave never carries
// the old wave's enemies into the new run nor arms the new room's clear check
// before its own wave has arrived.

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class RoomManager : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    static constexpr float HalfWidth = 8.0f;
    static constexpr float HalfHeight = 5.0f;
    static constexpr int FinalRoom = 10;

    enum class EnemyKind : std::int32_t { Weed = 0, Spitter = 1, Beetle = 2 };

    // The one room manager, or nullptr when there is none.
    static RoomManager* Instance() { return instance.Get(); }

    // The room in play; 0 before the first room of a run and after a reset.
    int CurrentRoom() const { return currentRoom; }
    // Rooms 5 and 10 (and 0, before a run) are the boss's.
    bool IsBossRoom() const { return currentRoom % BossRoomEvery == 0; }
    // How many rooms were ever started; tells the simulator's trace a restart
    // of room 1 apart from room 1 going on.
    int RoomsStarted() const { return roomsStarted; }

    void StartRoom(int room);
    void ResetRooms();
    // One Weed for the boss, kept just inside the arena.
    void SpawnMinion(Vec3 pos);

    // Timing of a wave.
    static constexpr double FirstSpawnDelay = 0.6;
    static constexpr double SpawnGap = 0.25;
    static constexpr float ClearCheckInterval = 0.25f;
    static constexpr int BossRoomEvery = 5;
    static constexpr int WaveCap = 11;

    // Where enemies enter: a rectangle just inside the arena's edge.
    static constexpr float EdgeX = 7.2f;   // left and right sides
    static constexpr float EdgeY = 4.2f;   // top and bottom sides
    static constexpr float EdgeSpanX = 7.0f;
    static constexpr float EdgeSpanY = 4.0f;
    static constexpr int EdgeCandidates = 12;
    static constexpr float MinSpawnDistance = 3.5f;
    static constexpr float MinionMaxX = 7.4f;
    static constexpr float MinionMaxY = 4.4f;

    static constexpr Vec3 BossSpawn{0.0f, 3.4f, 0.0f};

protected:
    void Awake() override;
    void Update() override;

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    friend struct RoomManagerTestAccess;

    Routine SpawnWave(int room);
    EnemyKind PickKind(int room);
    Vec3 RandomEdgePos();
    // Up to EdgeCandidates points on the edge; the first at least minDistance
    // from the hero (or any, without one), else the last.
    static Vec3 EdgePosAwayFrom(const Vec3* heroPos, float minDistance);
    void SpawnEnemy(EnemyKind kind, Vec3 pos);
    void SpawnBoss(int room);
    void StopSpawnWave();

    static inline Ref<RoomManager> instance;
    int currentRoom = 0;
    bool roomActive = false;
    float clearCheckTimer = 0.0f;
    RoutineId spawnRoutine = 0;
    int roomsStarted = 0;
};
