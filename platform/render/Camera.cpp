/*
 * Maps points between world and screen pixels through a view rectangle centred on the camera;
 * given the same screen size, the methods invert each other in x and y.
 */
#include "platform/render/Camera.h"

#include "platform/core/SceneObject.h"

Vec2 Camera::WorldToScreen(Vec3 world, int screenWidth, int screenHeight) const {
    // A size of zero or less counts as one pixel, so w / h never divides by zero.
    float h = screenHeight > 0 ? static_cast<float>(screenHeight) : 1.0f;
    float w = screenWidth > 0 ? static_cast<float>(screenWidth) : 1.0f;
    float halfH = orthographicSize;
    float halfW = orthographicSize * w / h;
    Vec3 c = Object().Position();
    // With orthographicSize 5 and height 1080, 2.5 units above centre gives 7.5 / 10 * 1080 = 810.
    return {(world.x - c.x + halfW) / (2.0f * halfW) * w, (world.y - c.y + halfH) / (2.0f * halfH) * h};
}

Vec3 Camera::ScreenToWorld(Vec2 screen, int screenWidth, int screenHeight) const {
    float h = screenHeight > 0 ? static_cast<float>(screenHeight) : 1.0f;
    float w = screenWidth > 0 ? static_cast<float>(screenWidth) : 1.0f;
    float halfH = orthographicSize;
    float halfW = orthographicSize * w / h;
    Vec3 c = Object().Position();
    // The depth is lost: z comes back as 0, whatever the camera's own.
    return {c.x - halfW + screen.x / w * 2.0f * halfW, c.y - halfH + screen.y / h * 2.0f * halfH, 0.0f};
}
