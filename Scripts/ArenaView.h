#pragma once
// The static scenery of the 16 x 10 garden: a tiled grass floor, four cream
// border bars just outside the arena and 26 flowers scattered in a layout that
// is the same on every run. Built once, in the creation step, as children of
// this object (which the composition puts at the origin, unrotated, unscaled).

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"

class ArenaView : public Behaviour {
public:
    static constexpr int FlowerCount = 26;
    static constexpr int DecorationSeed = 20261129;
    static constexpr int FloorOrder = -10;
    static constexpr int BorderOrder = -9;
    static constexpr int FlowerOrder = -8;

protected:
    void Awake() override;

private:
    void BuildFloor();
    void BuildBorder();
    void BuildDecorations();
    void MakeBar(Vec3 pos, Vec3 scale);
};
