// A backend for tests: a scripted keyboard, the last presented screen, tones
// and standard output recorded, virtual time. When the script is used up and
// the program keeps waiting for a key (more than kIdleWaitsBeforeEnd waiting
// polls in a row), the run ends with kScriptExhausted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/model/console_model.h"

namespace platform {

inline constexpr int kScriptExhausted = -1;

// Ends the running program as a used-up script does (RunProgram returns
// kScriptExhausted); for scripted input sources such as a test display.
[[noreturn]] inline void EndScriptedRun() { EndRun(kScriptExhausted); }

// Console, speaker and clock in one; a display may be added.
class ScriptedBackend : public ConsoleIo, public ToneOutput, public Clock {
public:
    struct ToneEvent {
        int hertz;      // 0 = off
        int64_t at_ms;  // virtual time
        bool operator==(const ToneEvent&) const = default;
    };

    // Script: keys arrive in order. A key is held back until the program has
    // polled the keyboard (any PollInput) `after_polls` times since the
    // previous key arrived; 0 means at once.
    void Press(uint16_t word, int after_polls = 0);
    void Type(std::string_view cp437_text, int after_polls = 0);  // one key per character
    // Keys that arrive together in one poll, as a terminal delivers a paste,
    // whether the keyboard buffer has room for them or not. (Typed keys wait
    // for room.)
    void Paste(std::string_view cp437_text, int after_polls = 0);
    void Break(int after_polls = 0);  // Ctrl-Break
    void SetTime(daytime::TimeOfDay time) { time_ = time; }
    void SetInitialAttribute(uint8_t attr) { attr_ = attr; }
    // Graphics display for the run (not owned); none by default.
    void SetDisplay(Display* display) { display_ = display; }
    // What a program runs on.
    Devices devices() { return Devices{*this, *this, *this, display_}; }

    // Recorded.
    const console::Model& screen() const { return screen_; }
    const std::vector<ToneEvent>& tones() const { return tones_; }
    const std::string& standard_output() const { return stdout_; }
    int64_t polls() const { return polls_; }
    int64_t now_ms() const { return now_ms_; }
    int presents() const { return presents_; }

    // ConsoleIo, ToneOutput, Clock
    uint8_t InitialAttribute() override { return attr_; }
    void Present(const console::Model& screen) override;
    void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) override;
    void Tone(int hertz) override;
    void Delay(int milliseconds) override;
    daytime::TimeOfDay Now() override { return time_; }
    void WriteStandardOutput(std::string_view text) override;

private:
    struct Step {
        uint16_t word;
        bool is_break;
        int after_polls;
        bool pasted;
    };
    std::vector<Step> script_;
    size_t next_ = 0;
    static constexpr int kIdleWaitsBeforeEnd = 1000;
    int64_t polls_since_key_ = 0;
    int idle_waits_ = 0;
    int64_t polls_ = 0;
    int64_t now_ms_ = 0;
    int presents_ = 0;
    uint8_t attr_ = 0x07;
    daytime::TimeOfDay time_{};
    console::Model screen_;
    std::vector<ToneEvent> tones_;
    std::string stdout_;
    Display* display_ = nullptr;
};

}  // namespace platform
