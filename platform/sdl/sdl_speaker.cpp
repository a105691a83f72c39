#include "platform/sdl/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "platform/core/run_state.h"

namespace sdl {
namespace {

constexpr int16_t kAmplitude = 6000;  // well below full scale: a beep, not a blast

// On the run's clock.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               platform::RunDevices().clock.MonotonicNow())
        .count();
}

// The sound libraries report a missing device on standard error, which is
// usually the terminal the screen is drawn on. ALSA's reports, then and later
// (an underrun), go nowhere; anything said while the device is opened too.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
}

class QuietStandardError {
public:
    QuietStandardError() {
        if (!isatty(STDERR_FILENO)) return;
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ >= 0) dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

void Callback(void* user, Uint8* stream, int length) {
    static_cast<Speaker*>(user)->Fill(reinterpret_cast<int16_t*>(stream), length / 2);
}

}  // namespace

Speaker::~Speaker() {
    if (state_ == State::kOpen) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Speaker::OpenDevice() {
    QuietAlsa();
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: the tone starts and stops close to when it is asked
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    schedule_ = ToneSchedule(have.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Speaker::Tone(int hertz) {
    if (hertz < 0) hertz = 0;
    bool starts = hertz > 0 && hertz_on_ == 0;
    hertz_on_ = hertz;
    if (state_ == State::kUnopened && hertz > 0)
        state_ = OpenDevice() ? State::kOpen : State::kBellOnly;
    if (state_ == State::kOpen) {
        SDL_LockAudioDevice(device_);
        schedule_.Set(hertz, NowMs());
        SDL_UnlockAudioDevice(device_);
    } else if (state_ == State::kBellOnly && starts && bell_) {
        bell_();
    }
}

void Speaker::Fill(int16_t* samples, int count) {
    schedule_.Fill(samples, static_cast<size_t>(count), kAmplitude);
}

}  // namespace sdl
