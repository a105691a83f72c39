/*
 * Checks the square wave by its sign changes and sample values, by joining buffers through the
 * returned phase, and by the cases that must give silence.
 */
#include "platform/term/square_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int SignChanges(const std::vector<int16_t>& s) {
    int changes = 0;
    for (size_t i = 1; i < s.size(); ++i) changes += (s[i] > 0) != (s[i - 1] > 0);
    return changes;
}

TEST(SquareWave, FrequencyAndLength) {
    struct Case {
        int hertz, rate;
    } cases[] = {{440, 44100}, {1000, 48000}, {19, 44100}, {3000, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hertz) + " Hz at " + std::to_string(c.rate));
        // Filled with 1, a value the wave never takes here, so a sample left unwritten fails the
        // check below.
        std::vector<int16_t> second(static_cast<size_t>(c.rate), 1);
        term::FillSquareWave(second.data(), second.size(), c.rate, c.hertz, 0.0, 1000);
        // Two sign changes per period, a second's worth of samples.
        EXPECT_NEAR(SignChanges(second), 2 * c.hertz, 1);
        for (int16_t s : second) ASSERT_TRUE(s == 1000 || s == -1000);
    }
}

TEST(SquareWave, BuffersContinueTheWave) {
    std::vector<int16_t> whole(1000), parts(1000);
    term::FillSquareWave(whole.data(), whole.size(), 44100, 523, 0.0, 500);
    double phase = 0.0;
    // 137 does not divide 1000, so the last of the eight pieces has only 41 samples, and the joins
    // fall at varying points of the period.
    for (size_t at = 0; at < parts.size(); at += 137)
        phase = term::FillSquareWave(parts.data() + at, std::min<size_t>(137, parts.size() - at),
                                     44100, 523, phase, 500);
    EXPECT_EQ(parts, whole);
}

TEST(SquareWave, SilenceWhenOffOrInaudible) {
    // 30000 Hz is above half the sample rate of 44100, so it must be silent like 0, with the phase
    // reset from 0.3 to 0.
    for (int hertz : {0, 30000}) {
        SCOPED_TRACE(hertz);
        std::vector<int16_t> s(256, 7);
        EXPECT_EQ(term::FillSquareWave(s.data(), s.size(), 44100, hertz, 0.3, 1000), 0.0);
        EXPECT_EQ(s, std::vector<int16_t>(256, 0));
    }
}

}  // namespace
