#pragma once
// Sets up the orthographic camera over the arena and, every late frame step,
// lets it lean gently towards the hero: 35 % of his offset from the centre,
// never more than maxOffsetX sideways or maxOffsetY up or down.

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class SceneObject;

class CameraFollow : public Behaviour {
public:
    static constexpr float OrthographicSize = 6.2f;
    static constexpr float CameraZ = -10.0f;
    static constexpr float Lean = 0.35f;

    Ref<SceneObject> target;  // the hero; set by the composition
    float followSpeed = 5.0f;
    float maxOffsetX = 1.6f;
    float maxOffsetY = 1.1f;

protected:
    void Awake() override;
    void LateUpdate() override;
};
