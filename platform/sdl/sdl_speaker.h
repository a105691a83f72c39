// The speaker over SDL2 audio: a square wave while a tone is on, timed on the
// run's clock. The library is loaded and the audio device opened at the first
// tone; where either cannot be, `bell` is called at every tone instead (the
// terminal's bell). Never an error or a stall.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/backend.h"
#include "platform/sdl/square_wave.h"

namespace sdl {

class Speaker : public platform::ToneOutput {
public:
    Speaker(platform::Clock& clock, std::function<void()> bell);
    ~Speaker() override;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    void Tone(int hertz) override;  // 0: off

    // For the audio callback only.
    void Fill(int16_t* samples, int count);

private:
    enum class State { kUnopened, kOpen, kBellOnly };
    struct Library;
    bool OpenDevice();

    platform::Clock& clock_;
    std::function<void()> bell_;
    std::unique_ptr<Library> sdl_;
    State state_ = State::kUnopened;
    uint32_t device_ = 0;
    int hertz_on_ = 0;       // the tone as the program set it
    ToneSchedule schedule_;  // shared with the audio thread, under the device lock
};

}  // namespace sdl
