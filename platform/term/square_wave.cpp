/*
 * Generates the wave by stepping a phase through each period, high in the first half and low in
 * the second.
 */
#include "platform/term/square_wave.h"

namespace term {

double FillSquareWave(int16_t* samples, size_t count, int sample_rate, int hertz, double phase,
                      int16_t amplitude) {
    if (hertz <= 0 || sample_rate <= 0 || 2 * hertz > sample_rate) {
        for (size_t i = 0; i < count; ++i) samples[i] = 0;
        return 0.0;
    }
    const double step = static_cast<double>(hertz) / sample_rate;
    for (size_t i = 0; i < count; ++i) {
        samples[i] = phase < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
        phase += step;
        // One subtraction is enough: the check above keeps step at 0.5 or less.
        if (phase >= 1.0) phase -= 1.0;
    }
    return phase;
}

}  // namespace term
