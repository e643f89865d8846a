#include "Scripts/DamageNumber.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/render/WorldText.h"

std::string DamageNumber::FormatAmount(float amount) {
    if (std::isnan(amount)) return "0";
    // Halves go to the even neighbour, whatever rounding mode the process is in.
    const double v = static_cast<double>(amount);
    double r = std::floor(v);
    const double frac = v - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    // 2^63 is exactly representable; anything at or beyond it is clamped.
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (r < -limit) return std::to_string(std::numeric_limits<std::int64_t>::min());
    // Integer conversion also turns a rounded -0 into "0".
    return std::to_string(static_cast<std::int64_t>(r));
}

void DamageNumber::Spawn(Scene& scene, Vec3 pos, float amount, Rgba color) {
    DamageNumber* popup = pool.TakeFree(scene);
    if (!popup) {
        SceneObject* obj = scene.CreateObject("DamageNumber");
        popup = obj->AddBehaviour<DamageNumber>();
        // The label's look is fixed here for the popup's whole life; reuse
        // changes only position, text, colour, life and velocity.
        WorldText* label = obj->AddBehaviour<WorldText>();
        label->sortingOrder = SortingOrder;
        label->anchor = TextAnchor::MiddleCenter;
        label->alignment = TextAlignment::Center;
        label->fontSize = FontSize;
        label->characterSize = CharacterSize;
        popup->mesh = label;
        pool.Add(popup);
    }

    const float jx = Random::Range(-JitterX, JitterX);
    popup->Object().SetPosition(pos + Vec3{jx, StartHeight, 0.0f});
    if (WorldText* label = popup->mesh.Get()) {
        label->text = FormatAmount(amount);
        label->color = color;
    }
    popup->life = popup->maxLife;
    const float vx = Random::Range(-DriftX, DriftX);
    popup->velocity = {vx, RiseSpeed, 0.0f};
    popup->Object().SetActive(true);
}

void DamageNumber::Update() {
    // A popup given no life to run (a lifetime tuned to 0, or not a number)
    // would otherwise show for ever and never be reused.
    if (!(life > 0.0f)) {
        Release();
        return;
    }
    const float dt = DeltaTime();
    life -= dt;
    SceneObject& obj = Object();
    obj.SetPosition(obj.Position() + velocity * dt);
    velocity.y -= RiseSlowdown * dt;
    if (WorldText* label = mesh.Get()) {
        const float alpha = maxLife > 0.0f ? Clamp01(life / maxLife) : 0.0f;
        label->color = label->color.WithAlpha(alpha);
    }
    if (!(life > 0.0f)) Release();
}
