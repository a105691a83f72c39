/*
 * Pins the generator to exact values, then checks two properties over longer runs: equal seeds
 * repeat the same draws, and draws stay under their range. Each test sets the seed itself, because
 * the state belongs to the whole process and would otherwise carry over from the test before.
 */
#include "generator/seeded_generator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Seeds and draws worked out by hand from Seed' = Seed * 134775813 + 1 (mod 2^32)
// and result = floor(Seed' * range / 2^32).
struct DrawCase {
    const char* name;
    uint32_t seed;
    uint16_t range;
    uint32_t seed_after;
    uint16_t result;
};
// Seed 1 steps to 134775814; times 65535 and divided by 2^32 that is about 2056.48, so the draw is
// 2056. The next state is about 0.861 of 2^32, which gives 5 for range 6.
const DrawCase kDraws[] = {
    {"from 0 the first step gives 1", 0, 65535, 1, 0},
    {"second step", 1, 65535, 134775814, 2056},
    {"wraps past 2^32", 134775814, 65535, 3698175007u, 56428},
    {"small range takes the high bits", 134775814, 6, 3698175007u, 5},
    {"all ones wraps", 0xFFFFFFFFu, 65535, 4160191484u, 63478},
    {"largest state gives range - 1", 1298181734, 65535, 0xFFFFFFFFu, 65534},
    {"range 100", 12345, 100, 1655067934, 38},
    {"range 1 gives 0 and steps", 134775814, 1, 3698175007u, 0},
    {"range 0 gives 0 and steps", 134775814, 0, 3698175007u, 0},
};

TEST(SeededGenerator, DrawStepsOnceAndTakesHighBits) {
    for (const DrawCase& c : kDraws) {
        SCOPED_TRACE(c.name);
        SeededGenerator::SetSeed(c.seed);
        EXPECT_EQ(SeededGenerator::Seed(), c.seed);  // SetSeed makes no step
        EXPECT_EQ(SeededGenerator::Draw(c.range), c.result);
        EXPECT_EQ(SeededGenerator::Seed(), c.seed_after);
    }
}

TEST(SeededGenerator, SameSeedSameSequence) {
    uint16_t first[8];
    SeededGenerator::SetSeed(0xC0FFEE);
    for (uint16_t& v : first) v = SeededGenerator::Draw(1000);
    SeededGenerator::SetSeed(0xC0FFEE);
    for (uint16_t v : first) EXPECT_EQ(SeededGenerator::Draw(1000), v);
}

TEST(SeededGenerator, DrawsStayBelowTheRange) {
    SeededGenerator::SetSeed(7);
    for (uint16_t range : {2, 3, 10, 94, 255, 256, 65535}) {
        SCOPED_TRACE(range);
        bool saw_top = false;
        for (int i = 0; i < 20000; ++i) {
            const uint16_t v = SeededGenerator::Draw(range);
            ASSERT_LT(v, range);
            saw_top |= v == range - 1;
        }
        // For 65535 a given value is expected only about 0.3 times in 20000 draws, so its top
        // value can't be demanded; for 256 it is about 78 times.
        if (range <= 256) {
            EXPECT_TRUE(saw_top);
        }
    }
}

}  // namespace
