// One main for every test program: the shared random source is seeded so that
// a failing case replays the same way.
#include <gtest/gtest.h>

#include "platform/core/Random.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Random::InitState(20261222);
    Rng::SeedDefaults(20261222);
    return RUN_ALL_TESTS();
}
