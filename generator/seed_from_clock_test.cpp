/*
 * Checks how a time of day becomes a seed: each case sets a scripted clock, seeds inside a
 * scripted program and compares the state that program copied out. The copy goes through a
 * file-level variable because the program is a lambda that captures nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "generator/seeded_generator.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_run.h"

namespace {

uint32_t seeded;

TEST(SeededGenerator, SeedFromClockPacksTheTimeOfDay) {
    struct ClockCase {
        daytime::TimeOfDay time;  // hour, minute, second, hundredths
        uint32_t seed;
    };
    // One byte per field from the top: 27 is 0x1B, 99 is 0x63, 13 is 0x0D, 45 is 0x2D.
    const ClockCase kClocks[] = {
        {{0, 0, 0, 0}, 0},
        {{13, 45, 27, 99}, 0x1B630D2D},  // second 27, hundredths 99, hour 13, minute 45
        {{23, 59, 59, 99}, 0x3B63173B},
        {{1, 2, 3, 4}, 0x03040102},
    };
    for (const ClockCase& c : kClocks) {
        SCOPED_TRACE(c.seed);
        platform::ScriptedBackend b;
        b.SetTime(c.time);
        // A nonzero state beforehand keeps the midnight case honest: seeding that did nothing
        // would otherwise still read 0.
        SeededGenerator::SetSeed(0xDEADBEEF);
        EXPECT_EQ(platform::testing::RunScripted(b,
                                                 [] {
                                                     SeededGenerator::SeedFromClock();
                                                     seeded = SeededGenerator::Seed();
                                                 }),
                  0);
        EXPECT_EQ(seeded, c.seed);
    }
}

}  // namespace
