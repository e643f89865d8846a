#include "Scripts/EnemyBase.h"

#include <algorithm>
#include <cmath>

#include "Scripts/DamageNumber.h"
#include "Scripts/GameManager.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"

namespace {
bool Playing() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->State() == GameState::Playing;
}
}  // namespace

void EnemyBase::Awake() {
    SpriteRenderer* renderer = Object().GetOrAddBehaviour<SpriteRenderer>();
    renderer->sortingOrder = SortingOrder;
    sr = renderer;
}

void EnemyBase::Start() {
    currentHp = maxHp;
    if (!registered) {
        All.push_back(this);
        registered = true;
    }
}

void EnemyBase::OnDestroy() {
    if (!registered) return;
    registered = false;
    auto it = std::find_if(All.begin(), All.end(), [this](const Ref<EnemyBase>& e) { return e == this; });
    if (it != All.end()) All.erase(it);
}

void EnemyBase::Update() {
    // Cleared from the registry (a run was reset this frame) or on its way
    // out: it stays in the scene until the end of the frame but does nothing
    // more, so it cannot hit the hero who has just been put back.
    if (!registered || IsDestroyPending() || Object().IsDestroyPending()) return;
    if (!IsAlive()) return;
    if (!Playing()) return;
    const float dt = DeltaTime();
    if (slowTimer > 0.0f) slowTimer -= dt;
    if (burnTimer > 0.0f) {
        burnTimer -= dt;
        ApplyRawDamage(burnDps * dt, Rgba::White(), false);
        if (!IsAlive()) return;
    }
    if (contactCooldown > 0.0f) contactCooldown -= dt;
    if (flashTimer > 0.0f) {
        flashTimer -= dt;
        // Written only while a flash runs, so the slow tint appears when the
        // flash of a slowing hit ends and stays until a later flash ends.
        if (SpriteRenderer* renderer = sr.Get()) {
            if (flashTimer > 0.0f)
                renderer->color = FlashColor;
            else
                renderer->color = slowTimer > 0.0f ? SlowTint : Rgba::White();
        }
    }
    Behave();
    ClampToArena();
    CheckPlayerContact();
}

void EnemyBase::TakeDamage(float amount, bool burn, bool slow, Vec2 fromDir) {
    (void)fromDir;
    // A not-a-number amount would leave the enemy neither alive nor dead, never
    // removed and never letting the room clear; it is no hit at all.
    if (!IsAlive() || std::isnan(amount)) return;
    if (burn) {
        burnTimer = BurnDuration;
        burnDps = std::max(burnDps, BurnRateOfHit * amount);
    }
    if (slow) slowTimer = SlowDuration;
    flashTimer = FlashDuration;
    const Rgba popup = burn ? BurnPopupColor : (slow ? SlowPopupColor : Rgba::White());
    ApplyRawDamage(amount, popup, true);
}

void EnemyBase::ApplyRawDamage(float amount, Rgba popupColor, bool showPopup) {
    if (!IsAlive() || std::isnan(amount)) return;
    currentHp -= amount;
    if (showPopup) DamageNumber::Spawn(GetScene(), Object().Position(), amount, popupColor);
    if (currentHp <= 0.0f) Die();
}

void EnemyBase::TellFeedback(GameFeedback::Kind kind, Vec2 at, bool burn, bool slow) const {
    if (!GameFeedback::Listening()) return;
    GameFeedback::Event e;
    e.kind = kind;
    e.enemy = FeedbackKind();
    e.at = at;
    const Vec3 p = Object().Position();
    e.center = {p.x, p.y};
    e.radius = HitRadius;
    e.coins = coinValue;
    e.burn = burn;
    e.slow = slow;
    GameFeedback::Tell(e);
}

void EnemyBase::Die() {
    TellFeedback(GameFeedback::Kind::EnemyKilled, Object().Position().XY());
    if (SoundManager* sound = SoundManager::Instance()) sound->EnemyDown();
    if (GameManager* gm = GameManager::Instance()) gm->OnEnemyKilled(*this);
    // Stays in All, not alive, until the end of the frame.
    Object().Destroy();
}

void EnemyBase::ClearAll() {
    for (std::size_t i = All.size(); i-- > 0;)
        if (EnemyBase* e = All[i].Get()) e->Object().Destroy();
    // Their destruction steps then find nothing to remove.
    for (const Ref<EnemyBase>& entry : All)
        if (EnemyBase* e = entry.Get()) e->registered = false;
    All.clear();
}

void EnemyBase::MoveToward(Vec3 target, float speed) {
    SceneObject& obj = Object();
    const Vec3 pos = obj.Position();
    const Vec2 d{target.x - pos.x, target.y - pos.y};
    const float sq = d.SqrMagnitude();
    // Also no move towards a target that is not a number.
    if (!(sq >= 0.0001f)) return;
    const float length = std::sqrt(sq);
    const float stepLength = speed * SpeedFactor() * DeltaTime();
    // A long frame must not carry the enemy past the point: it would swing
    // back and forth over it, flipping every frame.
    if (stepLength >= length) {
        obj.SetPosition({target.x, target.y, pos.z});
    } else {
        const Vec2 step = d / length * stepLength;
        obj.SetPosition({pos.x + step.x, pos.y + step.y, pos.z});
    }
    if (SpriteRenderer* renderer = sr.Get()) renderer->flipX = d.x < -0.05f;
}

void EnemyBase::ClampToArena() {
    SceneObject& obj = Object();
    const Vec3 pos = obj.Position();
    // A coordinate that is not a number goes back to the arena's centre line:
    // an enemy there could never be hit or found, and the room would not clear.
    const auto clamp = [](float v, float limit) { return std::isnan(v) ? 0.0f : Clamp(v, -limit, limit); };
    const Vec3 clamped{clamp(pos.x, ClampX), clamp(pos.y, ClampY), pos.z};
    if (!(clamped == pos)) obj.SetPosition(clamped);
}

void EnemyBase::CheckPlayerContact() {
    PlayerController* hero = PlayerController::Instance();
    if (!hero) return;
    PlayerHealth* health = hero->Health();
    if (!health || !health->IsAlive()) return;
    if (contactCooldown > 0.0f) return;
    const float reach = HitRadius + PlayerController::BodyRadius;
    if (SqrDistance(hero->Object().Position(), Object().Position()) <= reach * reach) {
        PlayerHealth::Blow blow;
        blow.by = PlayerHealth::Blow::By::Contact;
        blow.enemy = FeedbackKind();
        blow.source = Object().Id();
        blow.at = Object().Position();
        health->TakeDamage(contactDamage, blow);
        contactCooldown = ContactCooldown;
    }
}
