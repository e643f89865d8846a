#pragma once
// Random numbers for the game.
//
// Random: the shared uniform source. Range(float, float) is uniform in the
// CLOSED range [min, max]; Range(int, int) is uniform in the HALF-OPEN range
// [min, max) (min when max <= min). Seeded from entropy at start-up; tests,
// tools and the simulator call InitState(seed) for repeatable runs.
//
// Rng: a generator object with the platform's default seeding (the draft draws
// from one of its own). Default seeds come from a process-wide seed sequence,
// itself seeded from entropy, or fixed by SeedDefaults() so that a seeded
// simulation replays frame for frame.

#include <cstdint>

class Rng {
public:
    Rng();                                   // default seeding
    explicit Rng(std::uint64_t seed);

    std::uint32_t NextUInt();
    // Uniform integer in [0, maxExclusive); 0 when maxExclusive <= 0.
    int Next(int maxExclusive);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int Next(int min, int maxExclusive);
    // Uniform in [0, 1).
    double NextDouble();
    // Uniform in the closed range [0, 1].
    float NextFloatInclusive();

    // Fix the sequence of default seeds handed to new Rng() objects.
    static void SeedDefaults(std::uint64_t seed);
    // Where that sequence is now, to put it back after a second game in the
    // same process (a replay, a verification) has drawn from it.
    static std::uint64_t DefaultsState();
    static void RestoreDefaults(std::uint64_t state);

    // The generator's whole state, to keep a run and carry it on exactly.
    struct State {
        std::uint64_t state = 0;
        std::uint64_t inc = 1;
    };
    State Save() const { return {state, inc}; }
    // An even increment is made odd, as every seeded generator's is.
    void Load(State s) {
        state = s.state;
        inc = s.inc | 1u;
    }

private:
    std::uint64_t state;
    std::uint64_t inc;
};

class Random {
public:
    static float Range(float min, float max);
    static int Range(int min, int maxExclusive);
    // Uniform in [0, 1].
    static float Value();
    static void InitState(std::uint64_t seed);
    // The shared source's whole state (see Rng::Save), to keep a run.
    static Rng::State SaveState();
    static void LoadState(Rng::State state);
    // The shared source as it is now, and back (see Rng::DefaultsState).
    static Rng SavedState() { return Source(); }
    static void RestoreState(const Rng& saved) { Source() = saved; }

private:
    static Rng& Source();
};
