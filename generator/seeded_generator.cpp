/*
 * Keeps one 32-bit state that a draw advances before scaling it to the range.
 */
#include "generator/seeded_generator.h"

namespace SeededGenerator {
namespace {
uint32_t seed = 0;
}  // namespace

void SetSeed(uint32_t value) { seed = value; }

uint16_t Draw(uint16_t range) {
    seed = seed * kMultiplier + kIncrement;
    // A 32-bit product would lose the high half, which is the result.
    return static_cast<uint16_t>((uint64_t{seed} * range) >> 32);
}

uint32_t Seed() { return seed; }

}  // namespace SeededGenerator
