// The speaker's tone as samples: a square wave. Pure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sdl {

// Fills `count` mono samples at `sample_rate` with a square wave of `hertz`
// (0: silence) at +-amplitude, starting at `phase` (the part of a period
// already done, 0 <= phase < 1). Returns the phase after the last sample, so
// that the next buffer continues the wave without a click.
double FillSquareWave(int16_t* samples, size_t count, int sample_rate, int hertz, double phase,
                      int16_t amplitude);

// The tone as the program switches it and the audio device fills its buffers.
// A tone switched off before any buffer held it (a 10 ms beep fits between two
// buffers) is still played, for as long as it was on.
class ToneSchedule {
public:
    explicit ToneSchedule(int sample_rate = 0) : sample_rate_(sample_rate) {}

    void Set(int hertz, int64_t now_ms);  // 0: off
    void Fill(int16_t* samples, size_t count, int16_t amplitude);

private:
    int sample_rate_;
    int hertz_ = 0;
    bool heard_ = false;  // a buffer held some of the tone now on
    int64_t on_since_ms_ = 0;
    int owed_hertz_ = 0;
    size_t owed_samples_ = 0;
    double phase_ = 0.0;
};

}  // namespace sdl
