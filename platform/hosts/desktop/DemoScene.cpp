/*
 * Fills a scene with a fixed still life: a camera, a tiled floor with its frame, scattered
 * flowers, characters and one world-space number. Sprites go through one helper that returns the
 * renderer, so callers can still change drawing mode, flip, scale or rotation. Layering comes from
 * the sorting orders, which run from -10 for the floor to 10 for the number.
 */
#include "platform/hosts/desktop/DemoScene.h"

#include <cmath>

#include "Scripts/SeededRandom.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace {

SpriteRenderer* AddSprite(Scene& scene, const char* name, SpritePtr sprite, Vec3 at, int order, float scale = 1.0f) {
    SceneObject* o = scene.CreateObject(name);
    o->SetPosition(at);
    o->SetUniformScale(scale);
    auto* r = o->AddBehaviour<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->sortingOrder = order;
    return r;
}

}  // namespace

DesktopGame BuildDemoScene(Scene& scene) {
    SceneObject* cameraObject = scene.CreateObject("Main Camera");
    auto* camera = cameraObject->AddBehaviour<Camera>();
    camera->orthographicSize = 6.2f;
    camera->backgroundColor = SpriteFactory::SkyBlue;
    cameraObject->SetPosition({0.0f, 0.0f, -10.0f});

    auto* floor = AddSprite(scene, "Floor", SpriteFactory::FloorSprite(), {}, -10);
    floor->drawMode = SpriteDrawMode::Tiled;
    floor->size = {16.0f, 10.0f};
    // The bars sit just outside the 16 by 10 floor: 8 plus half of the 0.35 thickness is 8.175,
    // and 5 plus half is 5.175. The horizontal ones are scaled to 16.7, which is 16 plus twice
    // 0.35, so they close the corners.
    const struct {
        Vec3 pos, scale;
    } bars[] = {{{0, 5.175f}, {16.7f, 0.35f, 1}},
                {{0, -5.175f}, {16.7f, 0.35f, 1}},
                {{-8.175f, 0}, {0.35f, 10, 1}},
                {{8.175f, 0}, {0.35f, 10, 1}}};
    for (const auto& b : bars) {
        auto* bar = AddSprite(scene, "Border", SpriteFactory::Solid(SpriteFactory::Cream), b.pos, -9);
        bar->Object().localScale = b.scale;
    }
    // The constant seed repeats the same layout each run. All draws come off one sequence, so
    // adding or reordering a call moves the flowers that follow.
    SeededRandom random(20261129);
    const Rgba petals[] = {SpriteFactory::PetalPink, SpriteFactory::SunYellow, SpriteFactory::Cream, SpriteFactory::SkyBlue};
    for (int i = 0; i < 26; ++i) {
        float x = static_cast<float>(random.NextDouble() * 2.0 - 1.0) * 7.3f;
        float y = static_cast<float>(random.NextDouble() * 2.0 - 1.0) * 4.3f;
        float s = static_cast<float>(random.NextDouble()) * 0.3f + 0.35f;
        float turn = static_cast<float>(random.NextDouble()) * 360.0f;
        auto* deco = AddSprite(scene, "FlowerDeco", SpriteFactory::FlowerDeco(petals[random.Next(4)]), {x, y}, -8, s);
        deco->Object().localRotation = turn;
    }

    AddSprite(scene, "Hero", SpriteFactory::PlayerSprite(), {0.0f, -1.5f}, 3);
    AddSprite(scene, "Weed", SpriteFactory::WeedSprite(), {-4.0f, 2.0f}, 2, 0.9f)->flipX = true;
    AddSprite(scene, "Spitter", SpriteFactory::SpitterSprite(), {4.5f, 2.5f}, 2, 0.95f);
    AddSprite(scene, "Beetle", SpriteFactory::BeetleSprite(), {-5.5f, -3.0f}, 2, 0.9f);
    AddSprite(scene, "Boss", SpriteFactory::BossSprite(), {3.0f, -2.5f}, 2, 1.8f);
    AddSprite(scene, "Helper", SpriteFactory::HelperSprite(), {-0.9f, -1.0f}, 3, 0.6f);
    for (int i = 0; i < 3; ++i) {
        // Each seed lies 0.8 further left and 0.6 higher than the last, the same direction its up
        // vector points, so the three form one line of flight.
        auto* seed = AddSprite(scene, "Seed", SpriteFactory::SeedSprite(SpriteFactory::SeedBrown),
                               {-1.2f - i * 0.8f, 0.0f + i * 0.6f}, 5, 0.32f);
        seed->Object().SetRotationFromUp({-0.8f, 0.6f, 0.0f});
    }
    // 2.094 is about a third of a full turn in radians, which spaces the petals evenly on a circle
    // of radius 1.1 around the hero at (0, -1.5).
    for (int i = 0; i < 3; ++i)
        AddSprite(scene, "Petal", SpriteFactory::PetalSprite(), {std::cos(i * 2.094f) * 1.1f, -1.5f + std::sin(i * 2.094f) * 1.1f}, 4, 0.45f);

    SceneObject* numberObject = scene.CreateObject("DamageNumber");
    numberObject->SetPosition({-4.0f, 2.6f});
    auto* number = numberObject->AddBehaviour<WorldText>();
    number->text = "12";
    number->fontSize = 48;
    number->characterSize = 0.22f;
    number->sortingOrder = 10;

    return {camera, nullptr};
}
