/*
 * Plays a tone through an SDL audio device, or rings a bell once per tone when no device can be
 * opened. Tone stores the wanted frequency, and SDL's audio thread picks it up through Callback
 * and Fill, which carries the wave's phase from one buffer to the next.
 */
#include "platform/term/speaker.h"

#include <SDL.h>

#include "platform/term/square_wave.h"

namespace term {
namespace {

constexpr int16_t kAmplitude = 6000;  // well below full scale: a beep, not a blast

void Callback(void* user, Uint8* stream, int length) {
    // SDL gives the length in bytes; Fill counts 16-bit samples.
    static_cast<Speaker*>(user)->Fill(reinterpret_cast<int16_t*>(stream), length / 2);
}

}  // namespace

Speaker::~Speaker() {
    if (state_ == State::kOpen) {
        // Closed first, as the callback uses this object.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Speaker::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: the tone starts and stops close to when it is asked
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the frequency may differ from what was asked; SDL converts the rest, so Fill can rely
    // on 16-bit mono.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Set while the device is still paused, before the callback needs it.
    sample_rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Speaker::Tone(int hertz) {
    if (hertz < 0) hertz = 0;
    // True only when going from silence to sound: a change from 440 to 880 Hz does not ring the
    // bell again.
    bool starts = hertz > 0 && hertz_on_ == 0;
    hertz_on_ = hertz;
    if (state_ == State::kUnopened && hertz > 0)
        state_ = OpenDevice() ? State::kOpen : State::kBellOnly;
    if (state_ == State::kOpen) {
        hertz_.store(hertz, std::memory_order_relaxed);
    } else if (state_ == State::kBellOnly && starts && bell_) {
        bell_();
    }
}

void Speaker::Fill(int16_t* samples, int count) {
    phase_ = FillSquareWave(samples, static_cast<size_t>(count), sample_rate_,
                            hertz_.load(std::memory_order_relaxed), phase_, kAmplitude);
}

}  // namespace term
