#pragma once
// What every enemy shares: the registry All, the nearest-enemy search, hit
// points with burn, slow and the hit flash, damage numbers, contact damage to
// the hero, staying inside the arena, and the death payout.
//
// Derived kinds (weed, spitter, beetle, boss) override Start() (ending with
// EnemyBase::Start()) and Behave(), their own movement and attacks, and use
// MoveToward and SpeedFactor. The spawner sets maxHp, moveSpeed, contactDamage,
// coinValue and currentHp after AddBehaviour and before the start step.
//
// An enemy acts only in the Playing state, but can be hit in any state. It
// joins All in its start step and leaves it in its destruction step; a dying
// enemy stays in All (not alive) until the end of its frame, so walks over All
// within a frame see a stable list. One taken out of All by ClearAll, or whose
// object or enemy behaviour is being destroyed, does nothing more: no move,
// no contact, no attack, though it stays in the scene until the frame ends.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Scripts/GameFeedback.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

class SpriteRenderer;

class EnemyBase : public Behaviour {
public:
    static constexpr int SortingOrder = 2;
    static constexpr float ClampX = 7.6f;  // 0.4 inside the arena's half-width 8
    static constexpr float ClampY = 4.6f;  // 0.4 inside the arena's half-height 5
    static constexpr float BurnDuration = 2.5f;
    static constexpr float BurnRateOfHit = 0.35f;  // burn damage per second per point of the hit
    static constexpr float SlowDuration = 1.6f;
    static constexpr float SlowFactor = 0.5f;
    static constexpr float FlashDuration = 0.1f;
    static constexpr float ContactCooldown = 0.8f;
    static constexpr Rgba FlashColor{1.0f, 0.6f, 0.6f, 1.0f};
    static constexpr Rgba SlowTint{0.7f, 0.88f, 1.0f, 1.0f};
    static constexpr Rgba BurnPopupColor{1.0f, 0.6f, 0.25f, 1.0f};
    static constexpr Rgba SlowPopupColor{0.55f, 0.85f, 1.0f, 1.0f};

    // Enemies whose start step has run and whose destruction step has not, in
    // the order they entered the arena. Entries are Refs: test IsPresent()
    // (and IsAlive()) before use.
    static inline std::vector<Ref<EnemyBase>> All;

    float maxHp = 30.0f;
    float moveSpeed = 1.6f;
    float contactDamage = 8.0f;
    float HitRadius = 0.45f;
    std::int32_t coinValue = 1;
    float currentHp = 0.0f;  // set to maxHp in the start step

    bool IsAlive() const { return currentHp > 0.0f; }

    // The nearest living enemy strictly closer than maxDist (3D), or nullptr;
    // ties go to the enemy earlier in All.
    static EnemyBase* NearestTo(Vec3 pos, float maxDist) {
        return NearestTo(pos, maxDist, [](const EnemyBase&) { return false; });
    }
    // The same, passing over the enemies for which skip(enemy) is true.
    template <class Skip>
    static EnemyBase* NearestTo(Vec3 pos, float maxDist, Skip&& skip);
    // Visit the living enemies from the last entry of All to the first, over
    // the entries present when the walk begins; visit(enemy) returns true to
    // end the walk. Of two enemies a seed or petal touches at once, the later
    // one in All is met first.
    template <class Visit>
    static void WalkLivingFromLast(Visit&& visit);
    // Destroy every enemy (end of frame) and empty All.
    static void ClearAll();
    // Test support: forget the registry without destroying anything.
    static void ResetForTests() { All.clear(); }

    // A hit from a seed or a petal. fromDir is accepted and has no effect: hits
    // push nothing back. A not-a-number amount is ignored.
    void TakeDamage(float amount, bool burn, bool slow, Vec2 fromDir);

    // Read access for the HUD, tests and tools.
    float SlowTimeLeft() const { return slowTimer; }
    float BurnTimeLeft() const { return burnTimer; }
    float BurnDps() const { return burnDps; }
    bool IsRegistered() const { return registered; }

    // Tells the effects (GameFeedback) about this enemy: a hit at `at`, its
    // death or its arrival. Nothing when no one listens.
    void TellFeedback(GameFeedback::Kind kind, Vec2 at, bool burn = false, bool slow = false) const;
    // Which kind the effects show (its colours): weeds unless a kind says otherwise.
    virtual GameFeedback::Enemy FeedbackKind() const { return GameFeedback::Enemy::Weed; }

protected:
    void Awake() final;
    void Start() override;
    void OnDestroy() final;
    void Update() final;
    // The kind's own movement and attacks, run in Playing frames.
    virtual void Behave() {}
    virtual void Die();

    // 0.5 while slowed, else 1: every slowed movement and attack timer uses it.
    float SpeedFactor() const { return slowTimer > 0.0f ? SlowFactor : 1.0f; }
    // Walk towards target in x and y at speed × SpeedFactor, mirroring the
    // sprite when heading left, stopping on the target rather than passing it.
    // Nearly on the target: nothing happens.
    void MoveToward(Vec3 target, float speed);

    Ref<SpriteRenderer> sr;
    float slowTimer = 0.0f;
    float burnTimer = 0.0f;
    float burnDps = 0.0f;  // never lowered during the enemy's life

private:
    void ApplyRawDamage(float amount, Rgba popupColor, bool showPopup);
    void ClampToArena();
    void CheckPlayerContact();

    float contactCooldown = 0.0f;
    float flashTimer = 0.0f;
    bool registered = false;
};

template <class Skip>
EnemyBase* EnemyBase::NearestTo(Vec3 pos, float maxDist, Skip&& skip) {
    EnemyBase* best = nullptr;
    float bestSq = maxDist * maxDist;
    for (const Ref<EnemyBase>& entry : All) {
        EnemyBase* e = entry.Get();
        if (!e || !e->IsAlive() || skip(*e)) continue;
        const float sq = SqrDistance(pos, e->Object().Position());
        if (sq < bestSq) {
            bestSq = sq;
            best = e;
        }
    }
    return best;
}

template <class Visit>
void EnemyBase::WalkLivingFromLast(Visit&& visit) {
    for (std::size_t i = All.size(); i-- > 0;) {
        if (i >= All.size()) continue;
        EnemyBase* e = All[i].Get();
        if (!e || !e->IsAlive()) continue;
        if (visit(*e)) return;
    }
}
