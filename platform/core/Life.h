#pragma once
// The liveness flag shared between a scene object (or behaviour) and every
// reference to it. The scene clears it when the object is actually destroyed at
// the end of a frame, so a reference held anywhere reads as absent from then on
// without ever touching freed memory.

#include <cstdint>
#include <memory>

struct Life {
    bool alive = true;
};

using LifePtr = std::shared_ptr<Life>;

// A stable identity for scene objects: unique for the whole process, never
// reused, so collections keyed by it (a seed's already-hit set, the petals'
// cooldowns) never confuse a new enemy with a dead one allocated at its address.
using ObjectId = std::uint64_t;
