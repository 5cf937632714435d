#include <cstdint>

#include "platform/kit_internal.h"

// PCG32 (O'Neill, XSH-RR output, 64-bit state) on one fixed stream: a small,
// documented generator whose sequence is the same on every platform and
// compiler, unlike the standard library's distributions.
namespace kit {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// Stream 54, the one whose outputs the generator's authors publish, so those
// figures check this implementation.
constexpr std::uint64_t kIncrement = (54U << 1U) | 1U;

std::uint64_t state = 0;

std::uint32_t NextRandom() {
    const std::uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

}  // namespace

void RandomStart() { KitSeedRandom(0); }

}  // namespace kit

void KitSeedRandom(std::uint32_t seed) {
    kit::Record("KitSeedRandom", seed);
    kit::state = 0;
    kit::NextRandom();
    kit::state += seed;
    kit::NextRandom();
}

int KitRandom(int max) {
    // Rejection keeps every value in 0..max equally likely: draws below
    // 2^32 mod (max + 1) would favour the low values and are drawn again.
    const std::uint32_t bound = max > 0 ? static_cast<std::uint32_t>(max) + 1U : 1U;
    const std::uint32_t threshold = (0U - bound) % bound;
    for (;;) {
        const std::uint32_t r = kit::NextRandom();
        if (r >= threshold) {
            return static_cast<int>(r % bound);
        }
    }
}

std::uint64_t KitRandomState() { return kit::state; }

void KitSetRandomState(std::uint64_t state) { kit::state = state; }
