#include "platform/sdl/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <type_traits>

namespace sdl {

// SDL2 is loaded at the first tone: a console program that never sounds one
// starts without it and the fifty libraries it brings.
struct Speaker::Library {
    void* handle = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;

    // False, with nothing kept loaded, where the library or a function is missing.
    bool Load() {
        handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return false;
        const auto find = [this](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            return function != nullptr;
        };
        if (find(InitSubSystem, "SDL_InitSubSystem") && find(QuitSubSystem, "SDL_QuitSubSystem") &&
            find(OpenAudioDevice, "SDL_OpenAudioDevice") &&
            find(CloseAudioDevice, "SDL_CloseAudioDevice") &&
            find(PauseAudioDevice, "SDL_PauseAudioDevice") &&
            find(LockAudioDevice, "SDL_LockAudioDevice") &&
            find(UnlockAudioDevice, "SDL_UnlockAudioDevice"))
            return true;
        dlclose(handle);
        handle = nullptr;
        return false;
    }
};

namespace {

constexpr int16_t kAmplitude = 6000;  // well below full scale: a beep, not a blast

// The sound libraries report a missing device on standard error, which is
// usually the terminal the screen is drawn on. ALSA's reports, then and later
// (an underrun), go nowhere; anything said while the device is opened too.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// `sdl`: SDL2's handle, whose dependencies include ALSA's library.
void QuietAlsa(void* sdl) {
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(sdl, "snd_lib_error_set_handler")))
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

Speaker::Speaker(platform::Clock& clock, std::function<void()> bell)
    : clock_(clock), bell_(std::move(bell)), sdl_(std::make_unique<Library>()) {}

// The library stays loaded to the end of the program: SDL's threads and exit
// handlers may still refer to it.
Speaker::~Speaker() {
    if (state_ == State::kOpen) {
        sdl_->CloseAudioDevice(device_);
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool Speaker::OpenDevice() {
    if (!sdl_->Load()) return false;
    QuietAlsa(sdl_->handle);
    QuietStandardError quiet;
    if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: the tone starts and stops close to when it is asked
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        sdl_->QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    schedule_ = ToneSchedule(have.freq);
    sdl_->PauseAudioDevice(device_, 0);
    return true;
}

void Speaker::Tone(int hertz) {
    if (hertz < 0) hertz = 0;
    bool starts = hertz > 0 && hertz_on_ == 0;
    hertz_on_ = hertz;
    if (state_ == State::kUnopened && hertz > 0)
        state_ = OpenDevice() ? State::kOpen : State::kBellOnly;
    if (state_ == State::kOpen) {
        sdl_->LockAudioDevice(device_);
        schedule_.Set(
            hertz,
            std::chrono::duration_cast<std::chrono::milliseconds>(clock_.MonotonicNow()).count());
        sdl_->UnlockAudioDevice(device_);
    } else if (state_ == State::kBellOnly && starts && bell_) {
        bell_();
    }
}

void Speaker::Fill(int16_t* samples, int count) {
    schedule_.Fill(samples, static_cast<size_t>(count), kAmplitude);
}

}  // namespace sdl
