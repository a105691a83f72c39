// The speaker's tone as samples: a square wave. Pure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace term {

// Fills `count` mono samples at `sample_rate` with a square wave of `hertz`
// (0: silence) at +-amplitude, starting at `phase` (the part of a period
// already done, 0 <= phase < 1). Returns the phase after the last sample, so
// that the next buffer continues the wave without a click.
double FillSquareWave(int16_t* samples, size_t count, int sample_rate, int hertz, double phase,
                      int16_t amplitude);

}  // namespace term
