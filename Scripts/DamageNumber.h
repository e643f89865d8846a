#pragma once
// A floating damage number: pops up above a hit enemy, drifts sideways, rises
// while slowing down and fades out within 0.7 seconds.
//
// Popups are pooled for the whole process: a faded popup is deactivated and a
// later hit reuses it, so once the pool has grown to the most popups ever shown
// at once, a hit makes no new scene object. The only caller is the enemy's
// damage step, which picks the colour. Popups run in every game state.

#include <cstddef>
#include <string>
#include <vector>

#include "Scripts/ObjectPool.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class Scene;
class WorldText;

class DamageNumber : public Behaviour {
    friend struct GameStatics;  // a second game in the process sets this class's registry aside
public:
    static constexpr float StartHeight = 0.45f;     // above the enemy's centre
    static constexpr float JitterX = 0.25f;         // random sideways start offset
    static constexpr float RiseSpeed = 1.6f;        // initial upward speed
    static constexpr float DriftX = 0.3f;           // random sideways speed
    static constexpr float RiseSlowdown = 1.2f;     // upward deceleration
    static constexpr int FontSize = 48;
    static constexpr float CharacterSize = 0.22f;
    static constexpr int SortingOrder = 10;         // in front of every world sprite

    float maxLife = 0.7f;

    // Show `amount` at `pos` in `color`, in `scene`.
    static void Spawn(Scene& scene, Vec3 pos, float amount, Rgba color);

    // The popup's text: `amount` rounded to the nearest integer, halves to the
    // even neighbour (2.5 -> "2", 3.5 -> "4"), plain decimal with a leading
    // minus for negatives. Not-a-number shows "0"; values beyond the 64-bit
    // range show the nearest end of it.
    static std::string FormatAmount(float amount);

    // Every popup ever made, in order of creation (entries of a scene that is
    // gone are dropped as they are met).
    static const std::vector<Ref<DamageNumber>>& Pool() { return pool.Entries(); }
    // Test support: forget the pool.
    static void ResetForTests() { pool.Clear(); }

    WorldText* Label() const { return mesh.Get(); }
    float Life() const { return life; }
    Vec3 Velocity() const { return velocity; }

protected:
    void Update() override;

private:
    friend class ObjectPool<DamageNumber>;
    // A popup is freed only here, by its own frame step.
    void Release() { pool.Release(*this); }

    static inline ObjectPool<DamageNumber> pool;
    std::size_t poolIndex = 0;

    Ref<WorldText> mesh;
    float life = 0.0f;
    Vec3 velocity{};
};
