/*
 * Checks the square wave by its sign changes, its continuity across buffers and its silent cases,
 * then drives ToneSchedule with made-up times in milliseconds. No audio device or real clock takes
 * part, so the sample counts are exact.
 */
#include "platform/sdl/square_wave.h"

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
        // Filled with 1, so a sample left unwritten fails the amplitude check below.
        std::vector<int16_t> second(static_cast<size_t>(c.rate), 1);
        sdl::FillSquareWave(second.data(), second.size(), c.rate, c.hertz, 0.0, 1000);
        // Two sign changes per period, a second's worth of samples.
        EXPECT_NEAR(SignChanges(second), 2 * c.hertz, 1);
        for (int16_t s : second) ASSERT_TRUE(s == 1000 || s == -1000);
    }
}

TEST(SquareWave, BuffersContinueTheWave) {
    std::vector<int16_t> whole(1000), parts(1000);
    sdl::FillSquareWave(whole.data(), whole.size(), 44100, 523, 0.0, 500);
    double phase = 0.0;
    // 137 does not divide 1000: seven full pieces and a last one of 41, with cuts in the middle of
    // periods.
    for (size_t at = 0; at < parts.size(); at += 137)
        phase = sdl::FillSquareWave(parts.data() + at, std::min<size_t>(137, parts.size() - at),
                                    44100, 523, phase, 500);
    EXPECT_EQ(parts, whole);
}

TEST(SquareWave, SilenceWhenOffOrInaudible) {
    // 30000 is more than half of 44100. The phase must also come back as 0, not 0.3.
    for (int hertz : {0, 30000}) {
        SCOPED_TRACE(hertz);
        std::vector<int16_t> s(256, 7);
        EXPECT_EQ(sdl::FillSquareWave(s.data(), s.size(), 44100, hertz, 0.3, 1000), 0.0);
        EXPECT_EQ(s, std::vector<int16_t>(256, 0));
    }
}

// What the device plays, buffer by buffer, for tones switched between them.
TEST(ToneSchedule, ShortToneBetweenBuffersIsStillPlayed) {
    constexpr int kRate = 10000;  // 10 samples a millisecond
    auto Buffer = [](sdl::ToneSchedule& s) {
        // The 7 counts as sound, so samples that Fill skips are noticed.
        std::vector<int16_t> b(300, 7);
        s.Fill(b.data(), b.size(), 1000);
        return b;
    };
    // Counts the samples before the first zero and checks that only silence follows.
    auto Sounding = [](const std::vector<int16_t>& b) {
        size_t n = 0;
        while (n < b.size() && b[n] != 0) ++n;
        for (size_t i = n; i < b.size(); ++i) EXPECT_EQ(b[i], 0) << i;
        return n;
    };
    {
        SCOPED_TRACE("on and off before a buffer: played for as long as it was on");
        sdl::ToneSchedule s(kRate);
        s.Set(250, 1000);
        s.Set(0, 1010);
        // On for 10 ms at 10 samples each: 100.
        EXPECT_EQ(Sounding(Buffer(s)), 100u);
        EXPECT_EQ(Sounding(Buffer(s)), 0u);
    }
    {
        SCOPED_TRACE("longer than a buffer: goes on into the next");
        sdl::ToneSchedule s(kRate);
        s.Set(250, 0);
        s.Set(0, 40);
        // 40 ms owe 400 samples, which are split into 300 and 100.
        EXPECT_EQ(Sounding(Buffer(s)), 300u);
        EXPECT_EQ(Sounding(Buffer(s)), 100u);
    }
    {
        SCOPED_TRACE("heard while on: off is off at once");
        sdl::ToneSchedule s(kRate);
        s.Set(250, 0);
        EXPECT_EQ(Sounding(Buffer(s)), 300u);
        s.Set(0, 10);
        EXPECT_EQ(Sounding(Buffer(s)), 0u);
    }
    {
        SCOPED_TRACE("two beeps before a buffer: the last one owed");
        sdl::ToneSchedule s(kRate);
        s.Set(250, 0);
        s.Set(0, 10);
        s.Set(250, 20);
        s.Set(0, 25);
        // The second beep's 5 ms give 50; the first beep's 100 are dropped.
        EXPECT_EQ(Sounding(Buffer(s)), 50u);
    }
}

}  // namespace
