#pragma once
// Every flying shot: the hero's seeds, the second sprout's seeds, and the spit
// of spitter flowers and the boss. A shot flies straight at constant speed for
// at most MaxLife seconds, vanishes a unit beyond the arena, and hits enemies
// (the hero's side) or the hero (an enemy's). A hero's seed carries his
// power-ups: burn, slow, pierce and ricochet.
//
// Shots are pooled for the whole process: a finished shot is deactivated and a
// later Fire reuses it; none is destroyed. They fly and hit in every game state
// until ClearAll.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Scripts/GameFeedback.h"
#include "Scripts/ObjectPool.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Life.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class EnemyBase;
class PlayerStats;
class Scene;
class SpriteRenderer;

class Projectile : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    static constexpr float MaxLife = 3.5f;
    static constexpr int SortingOrder = 5;
    static constexpr float BaseScale = 0.55f;
    static constexpr float BaseHitRadius = 0.32f;
    static constexpr float BoundsX = 9.0f;  // the arena's half-width plus one unit
    static constexpr float BoundsY = 6.0f;  // the arena's half-height plus one unit
    static constexpr float RicochetReach = 4.5f;
    // Longest flight between two hit tests, under the smallest reach of any
    // test (spit against the hero, 0.32 + 0.42); a seed covers 0.4 units in a
    // frame at 30 frames a second.
    static constexpr float MaxSliceLength = 0.5f;
    static constexpr int MaxSlices = 64;
    static constexpr Rgba FireTint{1.0f, 0.55f, 0.25f, 1.0f};
    static constexpr Rgba IceTint{0.55f, 0.85f, 1.0f, 1.0f};

    bool fromPlayer = false;
    float damage = 0.0f;
    float speed = 0.0f;
    bool applyBurn = false;
    bool applySlow = false;
    std::int32_t pierceLeft = 0;
    std::int32_t ricochetLeft = 0;

    // Launch a shot in `scene` from the pool (its first free entry there, or a
    // new one). stats is the hero's stat block for his own volleys and nullptr
    // for the second sprout's plain seeds and for enemy spit.
    static Projectile* Fire(Scene& scene, Vec3 pos, Vec2 direction, float spd, float dmg, bool playerOwned,
                            const PlayerStats* stats);
    // Deactivate every shot.
    static void ClearAll();
    // A new entry at the end of the pool, free from the next frame on (a kept
    // run's pool is made again in the order the run made it). Nothing may
    // fire in that frame before the shots' frame steps.
    static void AddSpare(Scene& scene);

    // Every shot ever made, in order of creation (entries of a scene that is
    // gone are dropped as they are met).
    static const std::vector<Ref<Projectile>>& Pool() { return pool.Entries(); }
    // Test support: forget the pool.
    static void ResetForTests() { pool.Clear(); }

    Vec2 Dir() const { return dir; }
    float LifeLeft() const { return life; }
    float HitRadius() const { return hitRadius; }
    SpriteRenderer* Renderer() const { return sr.Get(); }
    // Whether this shot has hit that enemy since it was fired.
    bool HasHit(const EnemyBase& enemy) const;
    // Notes who spat this shot (told to the hero's health when it hits him).
    void SpatBy(const EnemyBase& enemy);
    ObjectId Shooter() const { return shooter; }
    // The scene time of the last Fire: a pooled shot flies many times.
    double FiredAt() const { return firedAt; }

protected:
    void Update() override;

private:
    void CheckEnemyHits();
    EnemyBase* FindNextTarget(const EnemyBase* exclude) const;
    void CheckPlayerHit();
    bool AlreadyHit(ObjectId id) const;
    // Every shot is freed through here.
    void Release() { pool.Release(*this); }

    friend class ObjectPool<Projectile>;
    static inline ObjectPool<Projectile> pool;
    std::size_t poolIndex = 0;

    Vec2 dir{};
    float life = 0.0f;
    float hitRadius = 0.0f;
    Ref<SpriteRenderer> sr;
    // Keyed by the enemy's object id, never reused, so a new enemy made where a
    // dead one lived is not taken for it. Cleared and reused on every Fire.
    std::vector<ObjectId> alreadyHit;
    ObjectId shooter = 0;
    GameFeedback::Enemy shooterKind = GameFeedback::Enemy::Weed;
    double firedAt = 0.0;
};
