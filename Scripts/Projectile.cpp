#include "Scripts/Projectile.h"

#include <algorithm>
#include <cmath>

#include "Scripts/EnemyBase.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

namespace {
// Unit vector of a 3D difference, in x and y; zero when the points (nearly)
// coincide.
Vec2 UnitXY(Vec3 d) {
    const float m = d.Magnitude();
    return m > 1e-5f ? Vec2{d.x / m, d.y / m} : Vec2{};
}
}  // namespace

namespace {

Projectile* NewEntry(Scene& scene) {
    SceneObject* obj = scene.CreateObject("Projectile");
    return obj->AddBehaviour<Projectile>();
}

}  // namespace

void Projectile::AddSpare(Scene& scene) {
    Projectile* shot = NewEntry(scene);
    SpriteRenderer* renderer = shot->Object().AddBehaviour<SpriteRenderer>();
    renderer->sortingOrder = SortingOrder;
    shot->sr = renderer;
    pool.Add(shot);
    // Left on with no life, so its start step comes in the next frame (a
    // behaviour on an inactive object starts only once that is on) and it goes
    // free in its first frame step: from then on it flies the frame it is
    // fired in, as an entry the run made long ago does.
    shot->life = 0.0f;
}

Projectile* Projectile::Fire(Scene& scene, Vec3 pos, Vec2 direction, float spd, float dmg, bool playerOwned,
                             const PlayerStats* stats) {
    Projectile* shot = pool.TakeFree(scene);
    if (!shot) {
        shot = NewEntry(scene);
        SpriteRenderer* renderer = shot->Object().AddBehaviour<SpriteRenderer>();
        renderer->sortingOrder = SortingOrder;
        shot->sr = renderer;
        pool.Add(shot);
    }

    SceneObject& obj = shot->Object();
    obj.SetPosition(pos);
    shot->dir = direction.Normalized();
    shot->damage = dmg;
    shot->speed = spd;
    shot->fromPlayer = playerOwned;
    shot->life = MaxLife;
    shot->alreadyHit.clear();
    shot->shooter = 0;
    shot->shooterKind = GameFeedback::Enemy::Weed;
    shot->firedAt = scene.GetClock().TimeDouble();

    Rgba tint = SpriteFactory::SunYellow;
    float s = 1.0f;
    if (playerOwned && stats) {
        shot->applyBurn = stats->fireSeeds;
        shot->applySlow = stats->iceSeeds;
        shot->pierceLeft = stats->pierceCount;
        shot->ricochetLeft = stats->ricochetCount;
        s = stats->seedScale;
        // Both effects may be on at once; the fire tint wins.
        if (stats->fireSeeds)
            tint = FireTint;
        else if (stats->iceSeeds)
            tint = IceTint;
    } else {
        shot->applyBurn = false;
        shot->applySlow = false;
        shot->pierceLeft = 0;
        shot->ricochetLeft = 0;
        if (!playerOwned) tint = SpriteFactory::WeedPurple;
    }
    if (SpriteRenderer* renderer = shot->sr.Get()) renderer->sprite = SpriteFactory::SeedSprite(tint);
    obj.SetUniformScale(BaseScale * s);
    shot->hitRadius = BaseHitRadius * s;
    obj.SetRotationFromUp(Vec3{shot->dir});
    obj.SetActive(true);
    return shot;
}

void Projectile::ClearAll() {
    for (const Ref<Projectile>& entry : pool.Entries())
        if (Projectile* p = entry.Get()) p->Release();
}

bool Projectile::AlreadyHit(ObjectId id) const {
    return std::find(alreadyHit.begin(), alreadyHit.end(), id) != alreadyHit.end();
}

void Projectile::SpatBy(const EnemyBase& enemy) {
    shooter = enemy.Object().Id();
    shooterKind = enemy.FeedbackKind();
}

bool Projectile::HasHit(const EnemyBase& enemy) const { return AlreadyHit(enemy.Object().Id()); }

void Projectile::Update() {
    SceneObject& obj = Object();
    if (!obj.ActiveSelf()) return;
    const float dt = DeltaTime();
    life -= dt;
    if (life <= 0.0f) {
        Release();
        return;
    }
    // A stalled frame (up to a third of a second) is flown in slices, so a
    // shot cannot jump clean over a body in its path; from 30 frames a second
    // up a frame is a single slice.
    const float travel = std::fabs(speed * dt);
    int slices = 1;
    if (travel > MaxSliceLength)
        slices = static_cast<int>(std::min(std::ceil(travel / MaxSliceLength), static_cast<float>(MaxSlices)));
    const float sliceDt = dt / static_cast<float>(slices);
    for (int k = 0; k < slices; ++k) {
        // dir is read afresh: a ricochet turns the shot mid-frame.
        const Vec3 pos = obj.Position() + Vec3{dir.x, dir.y, 0.0f} * (speed * sliceDt);
        obj.SetPosition(pos);
        // A position that is not a number counts as outside.
        if (!(std::fabs(pos.x) <= BoundsX && std::fabs(pos.y) <= BoundsY)) {
            Release();
            return;
        }
        if (fromPlayer)
            CheckEnemyHits();
        else
            CheckPlayerHit();
        if (!obj.ActiveSelf()) return;
    }
}

void Projectile::CheckEnemyHits() {
    SceneObject& obj = Object();
    const Vec3 pos = obj.Position();
    // Backwards over the registry: of two enemies overlapping the shot, the
    // later one is hit.
    EnemyBase::WalkLivingFromLast([&](EnemyBase& e) {
        const ObjectId id = e.Object().Id();
        if (AlreadyHit(id)) return false;
        const float reach = hitRadius + e.HitRadius;
        if (SqrDistance(pos, e.Object().Position()) > reach * reach) return false;

        alreadyHit.push_back(id);
        e.TakeDamage(damage, applyBurn, applySlow, dir);
        e.TellFeedback(GameFeedback::Kind::EnemyHit, pos.XY(), applyBurn, applySlow);
        if (SoundManager* sound = SoundManager::Instance()) sound->Hit();

        // A ricochet is tried before a pierce and, when it redirects the shot,
        // leaves the pierce count alone.
        if (ricochetLeft >= 1) {
            if (EnemyBase* next = FindNextTarget(&e)) {
                ricochetLeft -= 1;
                dir = UnitXY(next->Object().Position() - pos);
                obj.SetRotationFromUp(Vec3{dir});
                return true;
            }
        }
        if (pierceLeft < 1)
            Release();
        else
            pierceLeft -= 1;
        // At most one enemy per frame.
        return true;
    });
}

EnemyBase* Projectile::FindNextTarget(const EnemyBase* exclude) const {
    return EnemyBase::NearestTo(Object().Position(), RicochetReach, [&](const EnemyBase& e) {
        return &e == exclude || AlreadyHit(e.Object().Id());
    });
}

void Projectile::CheckPlayerHit() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    PlayerHealth* health = hero->Health();
    if (!health || !health->IsAlive()) return;
    const float reach = hitRadius + PlayerController::BodyRadius;
    if (SqrDistance(Object().Position(), hero->Object().Position()) <= reach * reach) {
        PlayerHealth::Blow blow;
        blow.by = PlayerHealth::Blow::By::Shot;
        blow.enemy = shooterKind;
        blow.source = Object().Id();
        blow.shooter = shooter;
        blow.firedAt = firedAt;
        blow.at = Object().Position();
        health->TakeDamage(damage, blow);
        Release();
    }
}
