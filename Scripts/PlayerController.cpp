#include "Scripts/PlayerController.h"

#include <cmath>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/Joystick.h"
#include "Scripts/OrbitPetals.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/PlayerStats.h"
#include "Scripts/Projectile.h"
#include "Scripts/SecondSprout.h"
#include "Scripts/SoundManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

namespace {
constexpr float MovingThresholdSq = 0.001f;
constexpr float KeyDeadZone = 0.01f;
constexpr float MirrorThreshold = -0.05f;
constexpr float BobRate = 10.0f;  // radians per second of walking
constexpr float BobAmount = 0.05f;
}  // namespace

void PlayerController::Awake() {
    instance = this;
    SceneObject& obj = Object();
    stats = obj.GetOrAddBehaviour<PlayerStats>();
    health = obj.GetOrAddBehaviour<PlayerHealth>();
    SpriteRenderer* renderer = obj.GetOrAddBehaviour<SpriteRenderer>();
    renderer->sprite = SpriteFactory::PlayerSprite();
    renderer->sortingOrder = SortingOrder;
    sr = renderer;
    orbitPetals = obj.GetOrAddBehaviour<OrbitPetals>();
}

void PlayerController::Update() {
    GameManager* gm = GameManager::Instance();
    PlayerStats* s = stats.Get();
    PlayerHealth* h = health.Get();
    if (!gm || gm->State() != GameState::Playing || !s || !h || !(h->currentHp > 0.0f)) return;

    const Vec2 input = ReadInput();
    isMoving = input.SqrMagnitude() > MovingThresholdSq;
    SceneObject& obj = Object();
    if (isMoving) {
        const float dt = DeltaTime();
        facing = input.Normalized();
        // Not normalised up to 1: half a stick is half speed.
        Vec3 pos = obj.Position();
        pos.x = Clamp(pos.x + input.x * s->moveSpeed * dt, -LimitX, LimitX);
        pos.y = Clamp(pos.y + input.y * s->moveSpeed * dt, -LimitY, LimitY);
        obj.SetPosition(pos);
        walkBob += dt * BobRate;
        obj.localScale = {1.0f, 1.0f + std::sin(walkBob) * BobAmount, 1.0f};
        if (SpriteRenderer* renderer = sr.Get()) renderer->flipX = input.x < MirrorThreshold;
    } else {
        obj.localScale = {1.0f, 1.0f, 1.0f};
        TryFire();
    }
    SyncHelper();
}

Vec2 PlayerController::ReadInput() const {
    Vec2 v{};
    if (Joystick* stick = joystick.Get()) {
        // This frame's drag, even when the stick's own frame step comes later.
        stick->Refresh();
        const Vec2 d = stick->Direction();
        if (d.SqrMagnitude() > MovingThresholdSq) v = d;
    }
    const InputSnapshot& in = Input();
    // A broken pad's reading (not a number, or beyond -1..1) counts as centred
    // or as the end it points to, so it cannot freeze the other axis.
    const auto axis = [](float a) { return std::isnan(a) ? 0.0f : Clamp(a, -1.0f, 1.0f); };
    const float h = axis(in.axisHorizontal);
    const float vert = axis(in.axisVertical);
    // The keyboard wins over the stick.
    if (std::fabs(h) > KeyDeadZone || std::fabs(vert) > KeyDeadZone) v = {h, vert};
    // Diagonal keys walk at moveSpeed, not 1.41 times it.
    if (v.SqrMagnitude() > 1.0f) v = v.Normalized();
    return v;
}

void PlayerController::TryFire() {
    fireTimer -= DeltaTime();
    if (fireTimer > 0.0f) return;
    SceneObject& obj = Object();
    const Vec3 pos = obj.Position();
    EnemyBase* target = EnemyBase::NearestTo(pos, TargetRange);
    // No target: the timer stays run out, so he fires the first still frame an
    // enemy comes within range.
    if (!target) return;
    PlayerStats* s = stats.Get();
    fireTimer = s->fireInterval;

    const Vec3 dir = (target->Object().Position() - pos).Normalized();
    facing = dir.XY();
    if (SpriteRenderer* renderer = sr.Get()) renderer->flipX = dir.x < MirrorThreshold;

    const int n = s->projectileCount;
    const float aim = std::atan2(facing.y, facing.x);
    for (int i = 0; i <= n; ++i) {
        const float a = (static_cast<float>(i) - static_cast<float>(n) * 0.5f) * VolleySpread + aim;
        const Vec2 d{std::cos(a), std::sin(a)};
        const Vec3 muzzle{pos.x + d.x * MuzzleOffset, pos.y + d.y * MuzzleOffset, pos.z};
        Projectile::Fire(GetScene(), muzzle, d, s->projectileSpeed, s->EffectiveDamage(), true, s);
    }
    ++volleysFired;
    // One sound per volley, however many seeds.
    if (SoundManager* sound = SoundManager::Instance()) sound->Shoot();
}

void PlayerController::SyncHelper() {
    const PlayerStats* s = stats.Get();
    if (!s) return;
    if (s->secondSprout && !helper.IsPresent()) {
        SceneObject* obj = GetScene().CreateObject("SecondSprout");
        obj->AddBehaviour<SecondSprout>();
        obj->SetPosition(Object().Position() + HelperOffset);
        helper = obj;
    } else if (!s->secondSprout && helper.IsPresent()) {
        helper->Destroy();
        helper.Reset();
    }
}

void PlayerController::ResetForRun(Vec3 spawnPos) {
    Object().SetPosition(spawnPos);
    if (PlayerStats* s = stats.Get()) s->ResetForRun();
    if (PlayerHealth* h = health.Get()) h->ResetHealth();
    fireTimer = 0.0f;
    if (OrbitPetals* petals = orbitPetals.Get()) petals->ClearAll();
    if (SceneObject* obj = helper.Get()) obj->Destroy();
    helper.Reset();
}

void PlayerController::OnDestroy() {
    if (SceneObject* obj = helper.Get()) obj->Destroy();
    helper.Reset();
}
