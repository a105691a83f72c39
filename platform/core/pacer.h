// When the console model reaches the console's device, in one place.
//
// The rule: present before every wait for input and at the end of the program;
// otherwise at most once per 16 ms. Output since the last keyboard poll (console
// text, graphics drawing, or work the program says it did) marks a working
// loop: that poll does not wait. Without it the program idles, and a poll may
// wait briefly so that an idle busy loop does not burn a core; only the first
// poll after a key was taken or waited for does not, as a single look (a
// closing flush of the keyboard) goes on at once. A working loop's poll while
// nothing waits and a console that signals arrivals has had none is answered
// by keypressed itself from the pacer's QuickPoll (keyboard.h), without a call.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/core/backend.h"
#include "platform/keyboard.h"
#include "platform/model/console_model.h"

namespace platform::core {

class Pacer {
public:
    static constexpr int64_t kIntervalNs = 16'000'000;
    static constexpr std::chrono::milliseconds kIdleWait{10};
    static constexpr std::chrono::milliseconds kBlockingWait{100};

    Pacer(const console::Model& model, ConsoleIo& io, Clock& clock)
        : model_(model), io_(&io), clock_(&clock) {}

    // The model changed (and is to be presented).
    void Changed() { dirty_ = true; }
    // Output happened: the next keyboard poll does not wait.
    void Output() { quick_.output = true; }
    // A key was taken: the next poll is a single look.
    void KeyTaken() { key_taken_ = true; }
    // The end of a write statement: presents when a frame is due. The clock is
    // looked at only every few writes, as the calculators write after every step.
    void AfterWrite() {
        if ((++writes_ & 31) == 0) PresentIfDue();
    }
    // Before a wait for input, a delay or a tone, and at the end of the program.
    void BeforeWait() {
        if (dirty_ || !presented_) PresentNow();
    }
    // Whether the last BeforePoll ended a stretch of quick answers: that poll
    // asks the console, so that one whose input comes only in the turns its
    // polls give (the page) has them.
    bool QuickStretchEnded() const { return stretch_ended_; }
    // keypressed is about to poll: how long the poll may wait.
    std::chrono::milliseconds BeforePoll() {
        stretch_ended_ = false;
        if (WorkingPoll()) return std::chrono::milliseconds{0};
        BeforeWait();
        const bool single_look = key_taken_;
        key_taken_ = false;
        return single_look ? std::chrono::milliseconds{0} : kIdleWait;
    }
    // The state keypressed reads inline (keyboard.h). Armed by the core after
    // a poll that found nothing, disarmed by any other poll and any key taken.
    keyboard::internal::QuickPoll& quick() { return quick_; }
    void Arm(const volatile sig_atomic_t* arrival) {
        quick_.armed = true;
        quick_.arrival = arrival;
        if (quick_.looks == 0) quick_.looks = kQuickLooks;
    }
    void Disarm() { quick_.armed = false; }
    // A wait for a key ended: output from before it is no news for the next poll.
    void WaitEnded() {
        quick_.output = false;
        key_taken_ = true;
    }
    // Standard output written: the console shows no more frames.
    void Close() { closed_ = true; }

private:
    // Whether this poll ends a working stretch (output since the last one):
    // then it does not wait, and a frame is presented when due.
    bool WorkingPoll() {
        if (!quick_.output) return false;
        quick_.output = false;
        key_taken_ = false;
        if (quick_.looks == 0) {
            PresentIfDue();  // the turn after kQuickLooks quick answers
            quick_.looks = kQuickLooks;
            stretch_ended_ = quick_.armed;
        } else {
            AfterWrite();
        }
        return true;
    }
    int64_t NowNs() { return clock_->MonotonicNow().count(); }
    [[gnu::noinline]] void PresentIfDue() {
        if (dirty_ && NowNs() - last_present_ns_ >= kIntervalNs) PresentNow();
    }
    void PresentNow() {
        dirty_ = false;
        presented_ = true;
        last_present_ns_ = NowNs();
        if (!closed_) io_->Present(model_);
    }

    const console::Model& model_;
    ConsoleIo* io_;
    Clock* clock_;
    bool dirty_ = false;      // model changed since the last present
    bool presented_ = false;  // at least one present
    static constexpr uint8_t kQuickLooks = 32;
    keyboard::internal::QuickPoll quick_;  // output since the last poll, and the quick answer
    bool key_taken_ = false;               // a key taken or waited for since the last poll
    bool stretch_ended_ = false;           // the last BeforePoll ran out of quick answers
    bool closed_ = false;                  // standard output written; no more presents
    int64_t last_present_ns_ = 0;
    uint32_t writes_ = 0;  // write statements, for looking at the clock now and then
};

}  // namespace platform::core
