/*
 * Builds the garden in three steps that do not depend on one another, each adding child objects
 * with a SpriteRenderer. No pointer to them is kept and nothing runs per frame, so later changes
 * must find the children through this object.
 */
#include "Scripts/ArenaView.h"

#include "Scripts/SeededRandom.h"
#include "Scripts/SpriteFactory.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"

void ArenaView::Awake() {
    BuildFloor();
    BuildBorder();
    BuildDecorations();
}

void ArenaView::BuildFloor() {
    SceneObject* floor = GetScene().CreateObject("Floor", &Object());
    auto* sr = floor->AddBehaviour<SpriteRenderer>();
    sr->sprite = SpriteFactory::FloorSprite();
    sr->sortingOrder = FloorOrder;
    // The 4 x 4-unit floor picture repeats across the whole arena.
    sr->drawMode = SpriteDrawMode::Tiled;
    sr->size = {16.0f, 10.0f};
}

// Each bar's centre lies half its 0.35 thickness outside the edge, 5 + 0.175 and 8 + 0.175, so the
// inner faces touch the 16 x 10 floor. The horizontal bars are 16 + 2 * 0.35 = 16.7 long and fill
// the corners.
void ArenaView::BuildBorder() {
    MakeBar({0.0f, 5.175f, 0.0f}, {16.7f, 0.35f, 1.0f});
    MakeBar({0.0f, -5.175f, 0.0f}, {16.7f, 0.35f, 1.0f});
    MakeBar({-8.175f, 0.0f, 0.0f}, {0.35f, 10.0f, 1.0f});
    MakeBar({8.175f, 0.0f, 0.0f}, {0.35f, 10.0f, 1.0f});
}

void ArenaView::MakeBar(Vec3 pos, Vec3 scale) {
    SceneObject* bar = GetScene().CreateObject("Border", &Object());
    bar->SetPosition(pos);
    bar->localScale = scale;
    auto* sr = bar->AddBehaviour<SpriteRenderer>();
    sr->sprite = SpriteFactory::Solid(SpriteFactory::Cream);
    sr->sortingOrder = BorderOrder;
}

void ArenaView::BuildDecorations() {
    SeededRandom rng(DecorationSeed);
    const Rgba colours[] = {SpriteFactory::PetalPink, SpriteFactory::SunYellow, SpriteFactory::Cream,
                            SpriteFactory::SkyBlue};
    for (int i = 0; i < FlowerCount; ++i) {
        SceneObject* flower = GetScene().CreateObject("FlowerDeco", &Object());
        // Exactly five draws per flower, in this order: x, y, scale, turn, colour.
        double a = rng.NextDouble();
        // Separate statements fix the order of the draws; C++ leaves the order open among the
        // arguments of one call.
        double b = rng.NextDouble();
        // Maps a draw of 0..1 to -7.3..7.3, so 0.25 gives -3.65.
        float x = static_cast<float>(a * 2.0 - 1.0) * 7.3f;
        float y = static_cast<float>(b * 2.0 - 1.0) * 4.3f;
        flower->SetPosition({x, y, 0.0f});
        float s = static_cast<float>(rng.NextDouble()) * 0.3f + 0.35f;
        flower->localScale = {s, s, s};
        flower->localRotation = static_cast<float>(rng.NextDouble()) * 360.0f;
        auto* sr = flower->AddBehaviour<SpriteRenderer>();
        // The bound must equal the number of entries in colours.
        sr->sprite = SpriteFactory::FlowerDeco(colours[rng.Next(4)]);
        sr->sortingOrder = FlowerOrder;
    }
}
