/*
 * Makes square-wave samples and decides what each audio buffer holds. Set notes when a tone starts
 * and, if it ends before a Fill, how many samples are owed; Fill plays the current tone, or else
 * what is owed and then silence. The phase passes from buffer to buffer.
 */
#include "platform/sdl/square_wave.h"

namespace sdl {

double FillSquareWave(int16_t* samples, size_t count, int sample_rate, int hertz, double phase,
                      int16_t amplitude) {
    // A tone above half the sample rate cannot be represented, so it becomes silence.
    if (hertz <= 0 || sample_rate <= 0 || 2 * hertz > sample_rate) {
        for (size_t i = 0; i < count; ++i) samples[i] = 0;
        return 0.0;
    }
    const double step = static_cast<double>(hertz) / sample_rate;
    for (size_t i = 0; i < count; ++i) {
        samples[i] = phase < 0.5 ? amplitude : static_cast<int16_t>(-amplitude);
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    return phase;
}

}  // namespace sdl

namespace sdl {

void ToneSchedule::Set(int hertz, int64_t now_ms) {
    if (hertz < 0) hertz = 0;
    if (hertz > 0 && hertz_ == 0) {
        on_since_ms_ = now_ms;
        heard_ = false;
    } else if (hertz == 0 && hertz_ > 0 && !heard_ && now_ms > on_since_ms_) {
        owed_hertz_ = hertz_;
        // 10 ms at 10000 samples a second owes 100 samples. A later unheard tone replaces the
        // debt.
        owed_samples_ = static_cast<size_t>((now_ms - on_since_ms_) * sample_rate_ / 1000);
    }
    hertz_ = hertz;
}

void ToneSchedule::Fill(int16_t* samples, size_t count, int16_t amplitude) {
    if (hertz_ > 0) {
        heard_ = true;
        // A tone that sounds now cancels an older debt.
        owed_samples_ = 0;
        phase_ = FillSquareWave(samples, count, sample_rate_, hertz_, phase_, amplitude);
        return;
    }
    const size_t owed = owed_samples_ < count ? owed_samples_ : count;
    if (owed > 0) {
        phase_ = FillSquareWave(samples, owed, sample_rate_, owed_hertz_, phase_, amplitude);
        owed_samples_ -= owed;
    }
    if (owed < count) phase_ = FillSquareWave(samples + owed, count - owed, sample_rate_, 0, 0, 0);
}

}  // namespace sdl
