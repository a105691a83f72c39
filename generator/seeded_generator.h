// SeededGenerator: the 32-bit linear congruential generator shared by the
// programs. One process-wide state, 0 at start; all arithmetic wraps mod 2^32.
//
//   step:  Seed = Seed * 134775813 + 1
//   draw:  floor(Seed * range / 2^32) after the step (the high bits)
//
// Not thread-safe; the programs run on one thread.
#pragma once

#include <cstdint>

namespace SeededGenerator {

inline constexpr uint32_t kMultiplier = 134775813;
inline constexpr uint32_t kIncrement = 1;

// Seed becomes value; no step is made.
void SetSeed(uint32_t value);

// Seed from the time of day (daytime::now()):
// second << 24 | hundredths << 16 | hour << 8 | minute.
void SeedFromClock();

// One step, then a value from 0 to range - 1 (0 for range 0 and 1).
uint16_t Draw(uint16_t range);

// The state as it stands (for tests).
uint32_t Seed();

}  // namespace SeededGenerator
