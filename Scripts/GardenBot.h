#pragma once
// The game's own bot (the simulator plays with it, the daily garden's par is
// its result on the day's seed). It plays as a person would: it walks away from enemies that come too
// close and from spit about to hit, steers off the walls while it runs, and
// stands still to shoot whenever nothing threatens. On the draft it picks a
// card through the PickCard hook.
//
// It reads the world as the player sees it (where the enemies and the spit
// are, which way the spit flies, whether a beetle is shaking or charging) and
// answers with the keyboard axes, exactly what a player's keys would give.

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Scripts/EnemyBase.h"
#include "Scripts/KingMushroom.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/ThornBeetle.h"
#include "platform/core/InputSnapshot.h"
#include "platform/core/SceneObject.h"

struct BotTuning {
    // How much room each kind is given, beyond the touch of the two bodies.
    float weedComfort = 1.2f;
    float spitterComfort = 1.2f;
    float beetleComfort = 1.5f;
    float bossComfort = 1.6f;
    // A shaking or charging beetle or boss: stay this far off its line.
    float chargeLaneWidth = 1.3f;
    float chargeLaneLength = 6.0f;
    // Spit that would pass within this much of the hero's body is dodged.
    float spitMargin = 0.25f;
    // How far ahead each choice is judged, in seconds.
    std::vector<float> lookAhead{0.1f, 0.2f, 0.3f, 0.45f, 0.6f};
    // Standing still is chosen while its danger stays below this.
    float safeDanger = 1.0f;
    // Directions tried when standing is not safe.
    int directions = 16;
    // Being pushed into a wall or a corner costs this much per unit inside the
    // wall margin.
    float wallMargin = 1.2f;
    float wallWeight = 0.15f;
};

class GardenBot {
public:
    BotTuning tuning;

    // Which of the offered cards to take (0 = the left card). The runner
    // presses that card on the draft screen, as a player's click would.
    // Replace it to try another taste in power-ups.
    std::function<int(const std::vector<std::string>& abilityIds)> PickCard = [](const std::vector<std::string>& ids) {
        // Firepower first: a still hero's seeds are what clears a room.
        static const char* const Taste[] = {"multishot", "power", "rapid", "pierce", "big",  "ricochet",
                                            "fire",      "hearty", "helper", "petals", "ice", "speed"};
        for (const char* want : Taste)
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == want) return static_cast<int>(i);
        return 0;
    };

    // The keys to hold this frame: nothing when standing is safe (so the hero
    // shoots), else the direction that keeps him safest.
    Vec2 Decide() const {
        const PlayerController* hero = PlayerController::Instance();
        if (!hero) return {};
        Snapshot world;
        world.hero = hero->Object().Position().XY();
        world.speed = hero->Stats() ? hero->Stats()->moveSpeed : 5.2f;
        for (const Ref<EnemyBase>& entry : EnemyBase::All) {
            const EnemyBase* e = entry.Get();
            if (e && e->IsAlive()) world.enemies.push_back(Describe(*e, world.hero));
        }
        for (const Ref<Projectile>& entry : Projectile::Pool()) {
            const Projectile* shot = entry.Get();
            if (!shot || shot->fromPlayer || !shot->Object().ActiveSelf()) continue;
            world.spit.push_back({shot->Object().Position().XY(), shot->Dir() * shot->speed, shot->HitRadius()});
        }
        const float still = Danger(world, {});
        if (still <= tuning.safeDanger) return {};
        Vec2 best{};
        float bestDanger = still;
        for (int i = 0; i < tuning.directions; ++i) {
            const float a = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(tuning.directions);
            const Vec2 dir{std::cos(a), std::sin(a)};
            const float d = Danger(world, dir) + WallCost(world, dir);
            if (d < bestDanger) {
                bestDanger = d;
                best = dir;
            }
        }
        return best;
    }

    void Fill(InputSnapshot& input) const {
        const Vec2 keys = Decide();
        input.axisHorizontal = keys.x;
        input.axisVertical = keys.y;
    }

private:
    struct Threat {
        Vec2 pos;
        Vec2 vel;          // how it will move meanwhile
        float reach;       // bodies touching, plus comfort
        bool lane = false; // about to charge or charging along laneDir
        Vec2 laneDir;
    };
    struct Spit {
        Vec2 pos;
        Vec2 vel;
        float radius;
    };
    struct Snapshot {
        Vec2 hero;
        float speed = 5.2f;
        std::vector<Threat> enemies;
        std::vector<Spit> spit;
    };

    Threat Describe(const EnemyBase& e, Vec2 hero) const {
        Threat t;
        t.pos = e.Object().Position().XY();
        const Vec2 toHero = (hero - t.pos).Normalized();
        t.vel = toHero * e.moveSpeed;
        const float body = e.HitRadius + PlayerController::BodyRadius;
        t.reach = body + tuning.weedComfort;
        if (const auto* beetle = dynamic_cast<const ThornBeetle*>(&e)) {
            t.reach = body + tuning.beetleComfort;
            const auto s = beetle->State();
            if (s == ThornBeetle::BeetleState::Telegraph) {
                t.lane = true;
                t.laneDir = toHero;
                t.vel = {};
            } else if (s == ThornBeetle::BeetleState::Charge) {
                t.lane = true;
                t.laneDir = beetle->ChargeDir().XY();
                t.vel = t.laneDir * beetle->chargeSpeed;
            } else if (s == ThornBeetle::BeetleState::Recover) {
                t.vel = {};
            }
        } else if (const auto* boss = dynamic_cast<const KingMushroom*>(&e)) {
            t.reach = body + tuning.bossComfort;
            if (boss->ChargeState() == KingMushroom::WindingUp) {
                t.lane = true;
                t.laneDir = toHero;
                t.vel = {};
            } else if (boss->ChargeState() == KingMushroom::Charging) {
                t.lane = true;
                t.laneDir = boss->ChargeDir().XY();
                t.vel = t.laneDir * KingMushroom::ChargeSpeed;
            }
        } else if (e.Object().Name() == "Spitter") {
            t.reach = body + tuning.spitterComfort;
        }
        return t;
    }

    static Vec2 Walk(const Snapshot& w, Vec2 dir, float t) {
        const Vec2 p = w.hero + dir * (w.speed * t);
        return {Clamp(p.x, -PlayerController::LimitX, PlayerController::LimitX),
                Clamp(p.y, -PlayerController::LimitY, PlayerController::LimitY)};
    }

    // How bad it is to walk in dir (or stand, for a zero dir) for a moment.
    float Danger(const Snapshot& w, Vec2 dir) const {
        float danger = 0.0f;
        for (float t : tuning.lookAhead) {
            const Vec2 p = Walk(w, dir, t);
            for (const Threat& e : w.enemies) {
                const Vec2 at = e.pos + e.vel * t;
                const float gap = e.reach - (p - at).Magnitude();
                if (gap > 0.0f) danger += gap * gap;
                if (e.lane) {
                    // Distance from the charge's line, ahead of the charger.
                    const Vec2 rel = p - e.pos;
                    const float along = rel.x * e.laneDir.x + rel.y * e.laneDir.y;
                    if (along > -0.5f && along < tuning.chargeLaneLength) {
                        const float side = std::fabs(rel.x * e.laneDir.y - rel.y * e.laneDir.x);
                        const float lane = tuning.chargeLaneWidth + e.reach - tuning.weedComfort - side;
                        if (lane > 0.0f) danger += 2.0f * lane * lane;
                    }
                }
            }
            for (const Spit& s : w.spit) {
                const Vec2 at = s.pos + s.vel * t;
                const float gap = PlayerController::BodyRadius + s.radius + tuning.spitMargin - (p - at).Magnitude();
                if (gap > 0.0f) danger += 4.0f * (gap + 0.2f);
            }
        }
        return danger;
    }

    // Running into a wall or a corner leaves nowhere to go next.
    float WallCost(const Snapshot& w, Vec2 dir) const {
        const Vec2 p = Walk(w, dir, 0.4f);
        const float limitX = PlayerController::LimitX - tuning.wallMargin;
        const float limitY = PlayerController::LimitY - tuning.wallMargin;
        const float ox = std::max(0.0f, std::fabs(p.x) - limitX);
        const float oy = std::max(0.0f, std::fabs(p.y) - limitY);
        return tuning.wallWeight * (ox + oy);
    }
};
