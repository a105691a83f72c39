// A backend for tests: a scripted keyboard, the last presented screen, tones
// and standard output recorded, and virtual time.
//
// Virtual time starts at 0 and passes while the program waits: in a keyboard
// poll that may wait and finds no key, in a delay, and in a pointer read with
// nothing new (scripted_display.h); and, when a step time is set, while it
// works: that much at each keyboard poll without wait, and what the program
// says its work took (Work). Keys arrive in the script's order, each once its
// condition holds (When). The run ends, and RunProgram returns
// kScriptExhausted, when the program has waited kPatience with no key due at a
// later time: it waits for input the script will never give.
//
// Arrivals are not signalled by default: every keyboard poll asks the script.
// Signalled, as the terminal does, the backend raises its arrival flag when it
// finds the next key due at any call the program makes on it (a present, a
// look at the clock, a delay, a tone, work), and the key is then held for the
// next poll whatever its condition says by then; a working loop's polls are
// otherwise answered inline (keyboard.h). Held down, as the page does, the
// flag never rises and the script is asked only at the polls the pacer gives
// it.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/backend.h"
#include "platform/model/console_model.h"
#include "platform/runtime.h"

namespace platform {

inline constexpr int kScriptExhausted = -1;

// Ends the running program as a used-up script does (RunProgram returns
// kScriptExhausted).
[[noreturn]] inline void EndScriptedRun() { runtime::halt(kScriptExhausted); }

class ScriptedDisplay;

// When a scripted key arrives. Looked at whenever the program polls the
// keyboard, and only once the key before it has arrived.
class When {
public:
    When() = default;  // at once: the next time the program looks
    // At this virtual time (from the backend's start), or at once if later.
    static When At(std::chrono::milliseconds time);
    // This long after the key before it arrived (or after the start).
    static When After(std::chrono::milliseconds delay);
    // Once the console's row (1-25, as the program has it now) contains text (UTF-8).
    static When Shows(int row, std::string text);
    // Once a condition on the program's state holds.
    static When Once(std::function<bool()> holds);
    // When the program would wait for it: a poll that may wait, with no key waiting.
    static When Waiting();

private:
    friend class ScriptedBackend;
    enum class Kind { kAtOnce, kAt, kAfter, kShows, kOnce, kWaiting };
    Kind kind_ = Kind::kAtOnce;
    int64_t at_ms_ = 0;
    int row_ = 0;
    std::string text_;
    std::function<bool()> holds_;
};

class ScriptedBackend : public ConsoleIo, public ToneOutput, public Clock {
public:
    static constexpr std::chrono::milliseconds kPatience{60'000};

    struct ToneEvent {
        int hertz;      // 0 = off
        int64_t at_ms;  // virtual time
        bool operator==(const ToneEvent&) const = default;
    };

    void Press(uint16_t word, When when = {});
    // One key per character; `when` holds for the first, the rest follow at once.
    void Type(std::string_view cp437_text, When when = {});
    // Keys that arrive together, as a terminal delivers a paste, whether the
    // keyboard buffer has room for them or not. (Typed keys wait for room.)
    void Paste(std::string_view cp437_text, When when = {});
    void Break(When when = {});  // Ctrl-Break
    void SetTime(daytime::TimeOfDay time) { time_ = time; }
    void SetInitialAttribute(uint8_t attr) { attr_ = attr; }
    // Virtual time that a working loop's step takes (none by default).
    void SetStepTime(std::chrono::nanoseconds step) { step_ns_ = step.count(); }
    // The console's arrival flag: none (every poll asks the script), raised
    // when a key is due (the terminal's), or never raised (the page's).
    enum class Arrivals { kUnsignalled, kSignalled, kHeldDown };
    void SetArrivals(Arrivals arrivals) { arrivals_ = arrivals; }
    // The program worked this long: virtual time passes, and a key due by
    // then is noticed.
    void Work(std::chrono::nanoseconds spent);
    // Graphics display for the run (not owned), on this backend's virtual time;
    // none by default.
    void SetDisplay(ScriptedDisplay* display);
    // What a program runs on.
    Devices devices();

    // Recorded.
    const console::Model& screen() const { return screen_; }
    const std::vector<ToneEvent>& tones() const { return tones_; }
    const std::string& standard_output() const { return stdout_; }
    int64_t now_ms() const { return now_ns_ / kNsPerMs; }
    std::chrono::nanoseconds now() const { return std::chrono::nanoseconds{now_ns_}; }
    int input_polls() const { return input_polls_; }  // PollInput calls
    int presents() const { return static_cast<int>(present_times_.size()); }
    const std::vector<int64_t>& present_times() const { return present_times_; }
    // The keyboard polls that may wait: when each began and how long it may wait.
    struct PollWait {
        int64_t at_ms, wait_ms;
        bool operator==(const PollWait&) const = default;
    };
    const std::vector<PollWait>& poll_waits() const { return poll_waits_; }

    // The program waits up to `ms` of virtual time: time passes to the first
    // input (of this script or the display's) due within it, then true; or by
    // `ms`, then false. Ends the run once the program has waited kPatience
    // with no input due at a later time.
    bool WaitUpTo(int64_t ms);
    // Input arrived: the program is not stuck.
    void InputArrived() { idle_ns_ = 0; }

    // ConsoleIo, ToneOutput, Clock
    uint8_t InitialAttribute() override { return attr_; }
    void Present(const console::Model& screen) override;
    void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) override;
    void Tone(int hertz) override;
    void Delay(int milliseconds) override;
    daytime::TimeOfDay Now() override { return time_; }
    std::chrono::nanoseconds MonotonicNow() override;
    const volatile sig_atomic_t* InputArrival() override;
    std::chrono::milliseconds LookEvery() override;
    void WriteStandardOutput(std::string_view text) override;

private:
    struct Step {
        uint16_t word;
        bool is_break;
        When when;
        bool pasted = false;
    };
    static constexpr int64_t kNsPerMs = 1'000'000;
    // `waiting`: in a poll that may wait, with no key waiting.
    bool Due(const When& when, bool waiting) const;
    int64_t NextKeyTime() const;  // in ms; -1: the next key is not due at a time
    bool WaitNs(int64_t ns);      // WaitUpTo
    // Signalled arrivals: the next key held and the flag raised once it is due.
    void NoticeDue();

    std::vector<Step> script_;
    size_t next_ = 0;
    bool next_held_ = false;  // the next key was found due and waits to be polled
    int64_t now_ns_ = 0;
    int64_t last_arrival_ms_ = 0;  // when the last scripted key arrived
    int64_t idle_ns_ = 0;          // waited in a row with nothing more to come
    int64_t step_ns_ = 0;
    Arrivals arrivals_ = Arrivals::kUnsignalled;
    volatile sig_atomic_t arrival_ = 0;
    int input_polls_ = 0;
    std::vector<int64_t> present_times_;
    std::vector<PollWait> poll_waits_;
    uint8_t attr_ = 0x07;
    daytime::TimeOfDay time_{};
    console::Model screen_;
    std::vector<ToneEvent> tones_;
    std::string stdout_;
    ScriptedDisplay* display_ = nullptr;
};

}  // namespace platform
