/*
 * Sets up the Camera on the same object once, then closes part of the gap to a clamped point each
 * late step.
 */
#include "Scripts/CameraFollow.h"

#include "Scripts/SpriteFactory.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

void CameraFollow::Awake() {
    if (auto* cam = Object().GetBehaviour<Camera>()) {
        cam->orthographicSize = OrthographicSize;
        cam->backgroundColor = SpriteFactory::SkyBlue;
    }
    Object().SetPosition({0.0f, 0.0f, CameraZ});
}

void CameraFollow::LateUpdate() {
    SceneObject* t = target.Get();
    if (!t) return;
    Vec3 hero = t->Position();
    Vec3 desired{Clamp(hero.x * Lean, -maxOffsetX, maxOffsetX), Clamp(hero.y * Lean, -maxOffsetY, maxOffsetY),
                 CameraZ};
    // A 0.02 s frame closes 0.1 of the gap; the clamp keeps a long frame from overshooting.
    float step = Clamp01(DeltaTime() * followSpeed);
    Vec3 pos = Object().Position();
    Object().SetPosition(pos + (desired - pos) * step);
}
