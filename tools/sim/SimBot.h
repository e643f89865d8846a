#pragma once
// A bot that plays as a person would: it walks away from enemies that come too
// close and from spit about to hit, steers off the walls while it runs, and
// stands still to shoot whenever nothing threatens. On the draft it picks a
// card through the PickCard hook.
//
// It reads the world as the player sees it (where the enemies and the spit
// are, which way the spit flies, whether a beetle is shaking or charging) and
// answers with the keyboard axes, exactly what a player's keys would give.

#include <cmath>
#include <functional>

#include "Scripts/EnemyBase.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/ThornBeetle.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputSnapshot.h"

namespace sim {

class SimGame;

struct BotTuning {
    // How close each kind may come before the bot walks away, beyond the
    // enemy's own body.
    float weedComfort = 1.7f;
    float spitterComfort = 2.0f;
    float beetleComfort = 2.2f;
    float beetleChargeComfort = 4.6f;  // a shaking or charging beetle
    float bossComfort = 2.4f;
    float bossChargeComfort = 5.5f;    // a winding-up or charging boss
    // Spit that will pass within this much of the hero's body in the next
    // lookAhead seconds is dodged.
    float spitMargin = 0.3f;
    float spitLookAhead = 0.55f;
    // Distance from the hero's walk limits at which a fleeing bot turns off
    // the wall.
    float wallMargin = 1.4f;
    // Below this the threats are too small to give up a shot for.
    float moveThreshold = 0.08f;
};

class Bot {
public:
    BotTuning tuning;

    // Called while the game is in the draft; returns whether a card was
    // picked. Until the draft screen exists the game goes straight on and this
    // is never needed; the screens wire it to a click on a card.
    std::function<bool(SimGame&)> PickCard;

    // The keys to hold this frame.
    Vec2 Decide() const {
        const PlayerController* hero = PlayerController::Instance();
        if (!hero) return {};
        const Vec3 h = hero->Object().Position();
        Vec2 push{};
        for (const Ref<EnemyBase>& entry : EnemyBase::All) {
            const EnemyBase* e = entry.Get();
            if (!e || !e->IsAlive()) continue;
            AvoidEnemy(*e, h, push);
        }
        for (const Ref<Projectile>& entry : Projectile::Pool()) {
            const Projectile* shot = entry.Get();
            if (!shot || shot->fromPlayer || !shot->Object().ActiveSelf()) continue;
            AvoidSpit(*shot, h, push);
        }
        if (push.SqrMagnitude() < tuning.moveThreshold * tuning.moveThreshold) return {};
        SteerOffWalls(h, push);
        return push.Normalized();
    }

    void Fill(InputSnapshot& input) const {
        const Vec2 keys = Decide();
        input.axisHorizontal = keys.x;
        input.axisVertical = keys.y;
    }

private:
    static Vec2 Perpendicular(Vec2 v) { return {-v.y, v.x}; }

    // Away from the enemy, more strongly the closer it is; off the line of a
    // coming charge.
    void AvoidEnemy(const EnemyBase& e, Vec3 h, Vec2& push) const {
        const Vec3 p = e.Object().Position();
        const Vec2 away{h.x - p.x, h.y - p.y};
        const float dist = away.Magnitude();
        float comfort = tuning.weedComfort;
        bool charging = false;
        Vec2 chargeLine{};
        const std::string& kind = e.Object().Name();
        if (const auto* beetle = dynamic_cast<const ThornBeetle*>(&e)) {
            const auto s = beetle->State();
            charging = s == ThornBeetle::BeetleState::Telegraph || s == ThornBeetle::BeetleState::Charge;
            comfort = charging ? tuning.beetleChargeComfort : tuning.beetleComfort;
            chargeLine = s == ThornBeetle::BeetleState::Charge ? beetle->ChargeDir().XY() : (-away).Normalized();
        } else if (const auto* boss = dynamic_cast<const KingMushroom*>(&e)) {
            charging = boss->ChargeState() != KingMushroom::Walking;
            comfort = charging ? tuning.bossChargeComfort : tuning.bossComfort;
            chargeLine = boss->ChargeState() == KingMushroom::Charging ? boss->ChargeDir().XY() : (-away).Normalized();
        } else if (kind == "Spitter") {
            comfort = tuning.spitterComfort;
        }
        const float reach = comfort + e.HitRadius;
        if (dist >= reach) return;
        const Vec2 dir = dist > 1e-4f ? away / dist : Vec2{0.0f, 1.0f};
        const float weight = (reach - dist) / reach;
        push += dir * weight;
        if (charging) {
            // Sideways out of the charge's path, to whichever side the hero
            // already is.
            Vec2 side = Perpendicular(chargeLine);
            if (side.x * away.x + side.y * away.y < 0.0f) side = -side;
            push += side * (2.0f * weight);
        }
    }

    // Sideways out of the path of spit that would hit soon.
    void AvoidSpit(const Projectile& shot, Vec3 h, Vec2& push) const {
        const Vec3 s = shot.Object().Position();
        const Vec2 v = shot.Dir() * shot.speed;
        const float vv = v.SqrMagnitude();
        if (vv < 1e-6f) return;
        const Vec2 rel{h.x - s.x, h.y - s.y};
        const float t = (rel.x * v.x + rel.y * v.y) / vv;
        if (t < 0.0f || t > tuning.spitLookAhead) return;
        const Vec2 miss = rel - v * t;
        const float missDist = miss.Magnitude();
        const float danger = PlayerController::BodyRadius + shot.HitRadius() + tuning.spitMargin;
        if (missDist >= danger) return;
        Vec2 side = missDist > 1e-4f ? miss / missDist : Perpendicular(v).Normalized();
        push += side * (1.5f * (1.0f - missDist / danger) + 0.5f);
    }

    // A fleeing bot must not run itself into a corner: near a wall the push
    // along it is kept and the push into it turned back towards the middle.
    void SteerOffWalls(Vec3 h, Vec2& push) const {
        const float limitX = PlayerController::LimitX - tuning.wallMargin;
        const float limitY = PlayerController::LimitY - tuning.wallMargin;
        if (h.x > limitX && push.x > -0.3f) push.x -= (h.x - limitX) / tuning.wallMargin + 0.3f;
        if (h.x < -limitX && push.x < 0.3f) push.x += (-limitX - h.x) / tuning.wallMargin + 0.3f;
        if (h.y > limitY && push.y > -0.3f) push.y -= (h.y - limitY) / tuning.wallMargin + 0.3f;
        if (h.y < -limitY && push.y < 0.3f) push.y += (-limitY - h.y) / tuning.wallMargin + 0.3f;
        // Pinned in a corner with nothing left: slip out along the longer wall.
        if (push.SqrMagnitude() < 1e-4f) push = {h.x > 0.0f ? -1.0f : 1.0f, 0.0f};
    }
};

}  // namespace sim
