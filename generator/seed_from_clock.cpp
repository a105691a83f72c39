// Kept apart from the generator's state so that only its users pull in the clock.
#include "generator/seeded_generator.h"
#include "platform/daytime.h"

namespace SeededGenerator {

void SeedFromClock() {
    const daytime::TimeOfDay t = daytime::now();
    SetSeed(uint32_t{t.second} << 24 | uint32_t{t.hundredths} << 16 | uint32_t{t.hour} << 8 |
            uint32_t{t.minute});
}

}  // namespace SeededGenerator
