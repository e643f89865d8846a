#include "Scripts/SeededRandom.h"

#include <limits>

namespace {

// Wrapping 32-bit subtraction: only the seeds nearest the 32-bit limits ever
// leave the table's usual range, and they must wrap, not misbehave.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

SeededRandom::SeededRandom(std::int32_t seed) {
    const std::int32_t magnitude =
        seed == std::numeric_limits<std::int32_t>::min() ? Mbig : (seed < 0 ? -seed : seed);
    std::int32_t mj = Mseed - magnitude;
    table[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        int ii = (21 * i) % 55;
        table[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk += Mbig;
        mj = table[ii];
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 1; i < 56; ++i) {
            table[i] = WrapSub(table[i], table[1 + (i + 30) % 55]);
            if (table[i] < 0) table[i] += Mbig;
        }
    }
    inext = 0;
    inextp = 21;
}

std::int32_t SeededRandom::Sample() {
    if (++inext >= 56) inext = 1;
    if (++inextp >= 56) inextp = 1;
    std::int32_t value = WrapSub(table[inext], table[inextp]);
    if (value == Mbig) --value;
    if (value < 0) value += Mbig;
    table[inext] = value;
    return value;
}

double SeededRandom::NextDouble() { return Sample() * (1.0 / Mbig); }

int SeededRandom::Next(int maxExclusive) {
    // A sample is drawn whatever the bound, so the draws after it stay in step.
    const double sample = NextDouble();
    if (maxExclusive <= 0) return 0;
    return static_cast<int>(sample * maxExclusive);
}
