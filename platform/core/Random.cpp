/*
 * Produces random numbers from two pieces of process-wide state: a seed sequence that feeds
 * default-constructed generators, and one shared generator behind Random. Each integer or float
 * draw comes down to NextUInt(), so a replay depends on the same calls in the same order. The
 * shared generator takes its seed from the sequence on first use, so a later SeedDefaults() does
 * not reseed it.
 */
#include "platform/core/Random.h"

#include <chrono>
#include <random>

namespace {

// splitmix64: turns any seed into well-spread generator state.
std::uint64_t SplitMix(std::uint64_t& x) {
    // Advances the caller's x, so repeated calls on one variable give different values.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t EntropySeed() {
    std::uint64_t s = 0;
    try {
        std::random_device rd;
        s = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    } catch (...) {
        // No entropy device: the clock still differs between launches.
    }
    s ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return s;
}

std::uint64_t& DefaultSeedSequence() {
    static std::uint64_t sequence = EntropySeed();
    return sequence;
}

}  // namespace

Rng::Rng() : Rng(SplitMix(DefaultSeedSequence())) {}

std::uint64_t Rng::DefaultsState() { return DefaultSeedSequence(); }

void Rng::RestoreDefaults(std::uint64_t saved) { DefaultSeedSequence() = saved; }

Rng::Rng(std::uint64_t seed) {
    // PCG32 (O'Neill): small, fast and the same on every compiler, unlike the
    // standard library's distributions.
    std::uint64_t s = seed;
    state = SplitMix(s);
    // The increment must be odd for the state to run through all 2^64 values before repeating.
    inc = SplitMix(s) | 1u;
    NextUInt();
}

std::uint32_t Rng::NextUInt() {
    std::uint64_t old = state;
    state = old * 6364136223846793005ull + inc;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // When rot is 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Rng::Next(int maxExclusive) {
    if (maxExclusive <= 0) return 0;
    // Lemire's unbiased bounded draw.
    auto bound = static_cast<std::uint32_t>(maxExclusive);
    // The high half of the product is the result, the low half decides rejection. With bound 6, a
    // draw of 0x80000000 gives high 3 and low 0; the threshold is 2^32 mod 6 = 4, so that draw is
    // repeated.
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * bound;
    auto low = static_cast<std::uint32_t>(m);
    if (low < bound) {
        std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(m >> 32);
}

int Rng::Next(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Computed in 64 bits because the distance between two ints can exceed an int.
    auto span = static_cast<std::int64_t>(maxExclusive) - min;
    if (span > 0x7FFFFFFF) {
        // Ranges wider than int: combine two draws.
        std::uint64_t r = (static_cast<std::uint64_t>(NextUInt()) << 32) | NextUInt();
        return static_cast<int>(min + static_cast<std::int64_t>(r % static_cast<std::uint64_t>(span)));
    }
    return min + Next(static_cast<int>(span));
}

double Rng::NextDouble() {
    // The first draw fills bits 21 to 52 and the second bits 0 to 20, making 53 bits, which a
    // double holds exactly.
    std::uint64_t r = (static_cast<std::uint64_t>(NextUInt()) << 21) ^ (NextUInt() >> 11);
    return static_cast<double>(r & ((1ull << 53) - 1)) / 9007199254740992.0;
}

float Rng::NextFloatInclusive() {
    // 24 bits over 2^24 - 1 steps reaches both ends exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

void Rng::SeedDefaults(std::uint64_t seed) { DefaultSeedSequence() = seed; }

Rng& Random::Source() {
    static Rng source;
    return source;
}

float Random::Range(float min, float max) {
    float t = Source().NextFloatInclusive();
    float v = min + (max - min) * t;
    // Guard the ends against rounding so the closed range really is closed.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    // With min above max the bounds swap roles: Range(5, 2) stays between 2 and 5.
    return v > min ? min : (v < max ? max : v);
}

int Random::Range(int min, int maxExclusive) { return Source().Next(min, maxExclusive); }

float Random::Value() { return Source().NextFloatInclusive(); }

// If this is the first use, Source() still builds its default generator and so takes one seed from
// the default sequence.
void Random::InitState(std::uint64_t seed) { Source() = Rng(seed); }

Rng::State Random::SaveState() { return Source().Save(); }

void Random::LoadState(Rng::State state) { Source().Load(state); }
