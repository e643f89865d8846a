#pragma once
// The hero: walks by keyboard or stick inside the arena and, whenever he stands
// still, fires volleys of seeds at the nearest enemy in range. Moving and
// shooting exclude each other ("Move to dodge — stand still to shoot!").
//
// It finds or adds the hero's stat block, health, sprite renderer and petals in
// its creation step, keeps the second sprout in step with the stat block, and
// restores the hero at the start of every run. He acts only in Playing and
// while alive.

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Joystick;
class OrbitPetals;
class PlayerHealth;
class PlayerStats;
class SceneObject;
class SpriteRenderer;

class PlayerController : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    static constexpr int SortingOrder = 3;
    static constexpr float BodyRadius = 0.42f;  // in every hit test against the hero
    static constexpr float LimitX = 7.5f;       // the arena's half-width less 0.5
    static constexpr float LimitY = 4.5f;       // the arena's half-height less 0.5
    static constexpr float TargetRange = 14.0f;
    static constexpr float MuzzleOffset = 0.45f;
    static constexpr float VolleySpread = 0.14f;  // radians between seeds of a volley
    static constexpr Vec3 HelperOffset{-0.85f, 0.55f, 0.0f};

    // The one hero, or nullptr. Set in the creation step, never cleared.
    static PlayerController* Instance() { return instance.Get(); }

    // The on-screen stick; may be absent (keyboard only).
    Ref<Joystick> joystick;

    PlayerStats* Stats() const { return stats.Get(); }
    PlayerHealth* Health() const { return health.Get(); }
    Vec2 Facing() const { return facing; }
    bool IsMoving() const { return isMoving; }
    // Volleys fired since the game began (for the first-run hint).
    int VolleysFired() const { return volleysFired; }
    // The second sprout's scene object while it exists, else nullptr.
    SceneObject* Helper() const { return helper.Get(); }

    // Restore the hero for a new run at spawnPos: base stats, full health, no
    // petals, no second sprout, fire timer 0.
    void ResetForRun(Vec3 spawnPos);

    // Test support: forget the hero.
    static void ResetForTests() { instance.Reset(); }

protected:
    void Awake() override;
    void Update() override;
    // The second sprout lives at the scene root: it goes with the hero.
    void OnDestroy() override;

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    Vec2 ReadInput() const;
    void TryFire();
    void SyncHelper();

    static inline Ref<PlayerController> instance;
    Ref<PlayerStats> stats;
    Ref<PlayerHealth> health;
    Ref<SpriteRenderer> sr;
    Ref<OrbitPetals> orbitPetals;
    Ref<SceneObject> helper;
    float fireTimer = 0.0f;
    Vec2 facing{0.0f, 1.0f};
    float walkBob = 0.0f;
    bool isMoving = false;
    int volleysFired = 0;
};
