/*
 * Keeps a ring of petal objects around the hero, as many as the stat block asks for, and damages
 * enemies they touch. Each update first matches the count, then moves the petals, then tests for
 * hits, so hits use this frame's positions.
 */
#include "Scripts/OrbitPetals.h"

#include <cmath>

#include "Scripts/EnemyBase.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

void OrbitPetals::Awake() { stats = Object().GetBehaviour<PlayerStats>(); }

void OrbitPetals::Update() {
    // The hero's parts may be composed in any order, so a stat block added
    // after the petals is found here.
    if (!stats.IsPresent()) stats = Object().GetBehaviour<PlayerStats>();
    const PlayerStats* s = stats.Get();
    // A missing stat block or a negative count means no petals; the test comes before the cast,
    // which would turn a negative into a huge size.
    const std::size_t target = s && s->orbitingPetals > 0 ? static_cast<std::size_t>(s->orbitingPetals) : 0;
    while (petals.size() < target) AddPetal();
    while (petals.size() > target) RemovePetal();
    if (petals.empty()) return;

    angle += orbitSpeed * DeltaTime();
    const Vec3 center = Object().Position();
    const float count = static_cast<float>(petals.size());
    for (std::size_t i = 0; i < petals.size(); ++i) {
        SceneObject* petal = petals[i].Get();
        if (!petal) continue;
        // Petals share the circle evenly: three sit 0, 2.09 and 4.19 radians past `angle`. A
        // change in count respaces them all at once.
        const float a = angle + static_cast<float>(i) * 2.0f * Pi / count;
        petal->SetPosition(center + Vec3{std::cos(a), std::sin(a), 0.0f} * orbitRadius);
        petal->SetRotation(a * Rad2Deg);
    }
    HitEnemies();
}

void OrbitPetals::HitEnemies() {
    const float now = Time();
    EnemyBase::WalkLivingFromLast([&](EnemyBase& e) {
        const ObjectId id = e.Object().Id();
        auto cd = cooldowns.find(id);
        // The cooldown belongs to the enemy and is shared by the whole ring, so more petals do not
        // mean several hits at once.
        if (cd != cooldowns.end() && cd->second > now) return false;
        const Vec3 enemyPos = e.Object().Position();
        const float reach = e.HitRadius + PetalReach;
        for (const Ref<SceneObject>& ref : petals) {
            SceneObject* petal = ref.Get();
            if (!petal) continue;
            if (SqrDistance(petal->Position(), enemyPos) > reach * reach) continue;
            // The id was taken before the hit, so nothing below needs the enemy after it takes
            // damage.
            e.TakeDamage(petalDamage, false, false, Vec2{});
            cooldowns[id] = now + HitCooldown;
            break;
        }
        return false;
    });
}

void OrbitPetals::AddPetal() {
    SceneObject* petal = GetScene().CreateObject("OrbitPetal");
    SpriteRenderer* renderer = petal->AddBehaviour<SpriteRenderer>();
    renderer->sprite = SpriteFactory::PetalSprite();
    renderer->sortingOrder = SortingOrder;
    petal->SetUniformScale(PetalScale);
    petals.push_back(petal);
}

// The slot goes even if its object is already gone, so the loops that call this always end.
void OrbitPetals::RemovePetal() {
    if (petals.empty()) return;
    if (SceneObject* petal = petals.back().Get()) petal->Destroy();
    petals.pop_back();
}

void OrbitPetals::ClearAll() {
    while (!petals.empty()) RemovePetal();
    cooldowns.clear();
}
