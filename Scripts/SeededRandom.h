#pragma once
// The fixed-seed generator behind the floor speckles and the flower layout:
// Knuth's subtractive generator (the same sequence as .NET's System.Random
// created with a seed), so the arena looks the same on every run and device.
// Every bit of its sequence shows on screen; do not "improve" it.

#include <array>
#include <cstdint>

class SeededRandom {
public:
    explicit SeededRandom(std::int32_t seed);

    // A real in [0, 1).
    double NextDouble();
    // An integer in [0, maxExclusive): NextDouble() * maxExclusive, truncated.
    // A bound of 0 or below gives 0; one sample is drawn either way.
    int Next(int maxExclusive);

private:
    static constexpr std::int32_t Mbig = 2147483647;
    static constexpr std::int32_t Mseed = 161803398;

    std::int32_t Sample();

    std::array<std::int32_t, 56> table{};
    int inext = 0;
    int inextp = 21;
};
