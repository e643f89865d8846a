#pragma once
// Petals that circle the hero and hurt every enemy they touch. There are always
// exactly PlayerStats::orbitingPetals of them, spread evenly on a ring that
// turns counter-clockwise. They turn and hurt in every game state.
//
// An enemy is hurt by petals at most once every HitCooldown seconds however
// many petals touch it; the cooldowns are keyed by the enemy's object id, never
// reused, so a new enemy made where a dead one lived starts fresh.

#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Life.h"
#include "platform/core/Ref.h"

class PlayerStats;
class SceneObject;

class OrbitPetals : public Behaviour {
public:
    static constexpr int SortingOrder = 4;
    static constexpr float PetalScale = 0.8f;
    static constexpr float PetalReach = 0.35f;  // added to the enemy's HitRadius
    static constexpr float HitCooldown = 0.45f;

    float petalDamage = 6.0f;
    float orbitRadius = 1.15f;
    float orbitSpeed = 2.6f;  // radians per second

    // Remove every petal and forget every cooldown (a new run).
    void ClearAll();

    std::size_t PetalCount() const { return petals.size(); }
    // Petal i's scene object, or nullptr if it is gone.
    SceneObject* Petal(std::size_t i) const { return i < petals.size() ? petals[i].Get() : nullptr; }
    float Angle() const { return angle; }

protected:
    void Awake() override;
    void Update() override;
    // The petals live at the scene root: they go with the hero.
    void OnDestroy() override { ClearAll(); }

private:
    friend class RunSnapshot;  // keeps and restores the run at a room start
    void AddPetal();
    void RemovePetal();
    void HitEnemies();

    std::vector<Ref<SceneObject>> petals;
    std::unordered_map<ObjectId, float> cooldowns;  // game time before which it is not hurt again
    Ref<PlayerStats> stats;
    float angle = 0.0f;
};
