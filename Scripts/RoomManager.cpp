#include "Scripts/RoomManager.h"

#include <algorithm>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/SpitterFlower.h"
#include "Scripts/ThornBeetle.h"
#include "Scripts/WeedChaser.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace {

// Every room past the first makes enemies 22 % tougher and 8 % harder-hitting.
constexpr float HpGrowthPerRoom = 0.22f;
constexpr float DamageGrowthPerRoom = 0.08f;

struct KindTuning {
    const char* name;
    float moveSpeed;
    float maxHp;
    int coinValue;
    float contactDamage;
};

constexpr KindTuning WeedTuning{"Weed", 1.7f, 30.0f, 1, 8.0f};
constexpr KindTuning SpitterTuning{"Spitter", 1.3f, 24.0f, 2, 6.0f};
constexpr KindTuning BeetleTuning{"Beetle", 1.5f, 44.0f, 2, 9.0f};

// Spitters come from room 2 on, beetles from room 3 on.
constexpr float SpitterChance = 0.22f;
constexpr float BeetleChanceCeiling = 0.42f;

constexpr int BossCoins = 25;
constexpr float BossHpPerFiveRooms = 320.0f;
constexpr float BossMoveSpeed = 0.85f;
constexpr float BossContactDamage = 12.0f;

}  // namespace

void RoomManager::Awake() { instance = this; }

void RoomManager::StartRoom(int room) {
    currentRoom = room;
    ++roomsStarted;
    // The best room counts from the moment a room starts, even if the hero
    // dies before its first enemy shows up.
    MetaSave::RecordRoom(room);
    Projectile::ClearAll();
    // The previous room's sequence can still be bringing enemies in (the hero
    // died mid-wave and "Play Again" came quickly); it must not arm this room.
    StopSpawnWave();
    spawnRoutine = StartRoutine(SpawnWave(room));
}

void RoomManager::ResetRooms() {
    StopSpawnWave();
    roomActive = false;
    currentRoom = 0;
    EnemyBase::ClearAll();
    Projectile::ClearAll();
}

void RoomManager::StopSpawnWave() {
    if (spawnRoutine != 0) StopRoutine(spawnRoutine);
    spawnRoutine = 0;
}

Routine RoomManager::SpawnWave(int room) {
    roomActive = false;
    co_await Wait(FirstSpawnDelay);
    if (room % BossRoomEvery == 0) {
        SpawnBoss(room);
        SpawnEnemy(EnemyKind::Weed, RandomEdgePos());
        SpawnEnemy(EnemyKind::Weed, RandomEdgePos());
        roomActive = true;
        spawnRoutine = 0;
        co_return;
    }
    const int count = std::min(room + 3, WaveCap);
    for (int i = 0; i < count; ++i) {
        EnemyKind kind = PickKind(room);
        SpawnEnemy(kind, RandomEdgePos());
        co_await Wait(SpawnGap);
    }
    roomActive = true;
    spawnRoutine = 0;
}

RoomManager::EnemyKind RoomManager::PickKind(int room) {
    // Drawn for every enemy, room 1 included, so the random sequence of a run
    // does not depend on which rooms send which kinds.
    float v = Random::Range(0.0f, 1.0f);
    if (room <= 1) return EnemyKind::Weed;
    if (v < SpitterChance) return EnemyKind::Spitter;
    if (room <= 2) return EnemyKind::Weed;
    if (v < BeetleChanceCeiling) return EnemyKind::Beetle;
    return EnemyKind::Weed;
}

Vec3 RoomManager::RandomEdgePos() {
    // The hero is looked up once, before the first candidate.
    const PlayerController* hero = PlayerController::Instance();
    if (!hero) return EdgePosAwayFrom(nullptr, MinSpawnDistance);
    const Vec3 heroPos = hero->Object().Position();
    return EdgePosAwayFrom(&heroPos, MinSpawnDistance);
}

Vec3 RoomManager::EdgePosAwayFrom(const Vec3* heroPos, float minDistance) {
    Vec3 candidate{};
    for (int i = 1; i <= EdgeCandidates; ++i) {
        const int side = Random::Range(0, 4);
        switch (side) {
            case 0: candidate = {Random::Range(-EdgeSpanX, EdgeSpanX), EdgeY, 0.0f}; break;
            case 1: candidate = {Random::Range(-EdgeSpanX, EdgeSpanX), -EdgeY, 0.0f}; break;
            case 2: candidate = {-EdgeX, Random::Range(-EdgeSpanY, EdgeSpanY), 0.0f}; break;
            default: candidate = {EdgeX, Random::Range(-EdgeSpanY, EdgeSpanY), 0.0f}; break;
        }
        // Not right on top of the hero, unless a hero in a corner leaves the
        // dice no better place: the last candidate is taken wherever it falls.
        if (heroPos == nullptr || i == EdgeCandidates) return candidate;
        if (SqrDistance(candidate, *heroPos) >= minDistance * minDistance) return candidate;
    }
    return candidate;
}

void RoomManager::SpawnEnemy(EnemyKind kind, Vec3 pos) {
    const KindTuning& tuning = kind == EnemyKind::Spitter  ? SpitterTuning
                               : kind == EnemyKind::Beetle ? BeetleTuning
                                                           : WeedTuning;
    SceneObject* obj = GetScene().CreateObject(tuning.name);
    obj->SetPosition(pos);

    // The room is read now: a minion summoned late takes the room it fights in.
    const float r = static_cast<float>(currentRoom);
    const float hpFactor = 1.0f + (r - 1.0f) * HpGrowthPerRoom;
    const float damageFactor = 1.0f + (r - 1.0f) * DamageGrowthPerRoom;

    EnemyBase* enemy = nullptr;
    if (kind == EnemyKind::Spitter)
        enemy = obj->AddBehaviour<SpitterFlower>();
    else if (kind == EnemyKind::Beetle)
        enemy = obj->AddBehaviour<ThornBeetle>();
    else
        enemy = obj->AddBehaviour<WeedChaser>();

    // Written between the creation step and the start step, which reads them.
    enemy->moveSpeed = tuning.moveSpeed;
    enemy->maxHp = tuning.maxHp * hpFactor;
    enemy->coinValue = tuning.coinValue;
    enemy->contactDamage = tuning.contactDamage * damageFactor;
    enemy->currentHp = enemy->maxHp;
}

void RoomManager::SpawnBoss(int room) {
    SceneObject* obj = GetScene().CreateObject("KingMushroom");
    obj->SetPosition(BossSpawn);
    auto* boss = obj->AddBehaviour<KingMushroom>();
    boss->coinValue = BossCoins;
    boss->maxHp = static_cast<float>(room) / static_cast<float>(BossRoomEvery) * BossHpPerFiveRooms;
    boss->moveSpeed = BossMoveSpeed;
    // The boss hits as hard in room 10 as in room 5 (its charge is harder still).
    boss->contactDamage = BossContactDamage;
    boss->currentHp = boss->maxHp;
}

void RoomManager::SpawnMinion(Vec3 pos) {
    Vec3 p{Clamp(pos.x, -MinionMaxX, MinionMaxX), Clamp(pos.y, -MinionMaxY, MinionMaxY), pos.z};
    SpawnEnemy(EnemyKind::Weed, p);
}

void RoomManager::Update() {
    if (!roomActive) return;
    GameManager* gm = GameManager::Instance();
    if (gm == nullptr || gm->State() != GameState::Playing) return;
    clearCheckTimer -= DeltaTime();
    if (clearCheckTimer > 0.0f) return;
    clearCheckTimer = ClearCheckInterval;
    if (!EnemyBase::All.empty()) return;
    roomActive = false;
    gm->OnRoomCleared();
}
