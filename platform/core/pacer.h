// When the console model reaches the console's device, how long a keyboard
// poll may wait, and when a working loop's poll asks the console at all: the
// pacing table's rules for the console (platform/model/pacing.h), from the
// pacer's looks at the clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/core/backend.h"
#include "platform/core/quick_poll.h"
#include "platform/model/console_model.h"
#include "platform/model/pacing.h"

namespace platform::core {

class Pacer {
public:
    Pacer(const console::Model& model, ConsoleIo& io, Clock& clock)
        : model_(model),
          io_(&io),
          clock_(&clock),
          arrival_(io.InputArrival()),
          look_every_ns_(Nanoseconds(io.LookEvery())),
          stride_(clock.ReadIsCostly() ? pacing::kCostlyClockLookEvery : pacing::kClockLookEvery) {}

    // The model changed (and is to be presented).
    void Changed() { dirty_ = true; }
    // Output happened: the next keyboard poll does not wait.
    void Output() { quick_.output = true; }
    // A key was taken: the next poll is a single look.
    void KeyTaken() {
        key_taken_ = true;
        rest_.Active();
    }
    // The end of a write statement: presents when a frame is due.
    void AfterWrite() {
        if (++writes_ >= stride_.value()) PresentIfDue();
    }
    // Before a wait for input, a delay or a file's sync, and at the end of the
    // program.
    void BeforeWait() {
        if (dirty_ || !presented_) PresentNow();
    }
    // Whether a poll that may wait `wait` asks the console for input: when it
    // may wait, when the console has no arrival flag or its flag is up, and
    // otherwise once its look interval (ConsoleIo::LookEvery) has passed since
    // it was last asked, by the time of the last look at the clock. Inline,
    // keypressed answers for it while the flag is down (quick()).
    bool AsksConsole(std::chrono::milliseconds wait) const {
        if (wait.count() > 0 || arrival_ == nullptr || *arrival_ != 0) return true;
        return look_every_ns_ != kNeverNs && looked_ns_ - asked_ns_ >= look_every_ns_;
    }
    // The console was asked for input.
    void Asked() { asked_ns_ = looked_ns_; }
    // keypressed is about to poll: how long the poll may wait.
    std::chrono::milliseconds BeforePoll() {
        if (WorkingPoll()) return std::chrono::milliseconds{0};
        BeforeWait();
        const bool single_look = key_taken_;
        key_taken_ = false;
        return single_look ? std::chrono::milliseconds{0} : RestOr(pacing::kIdlePollWait);
    }
    // How long a step of a wait for a key may wait (the screen presented).
    std::chrono::milliseconds KeyWait() { return RestOr(pacing::kKeyWait); }
    // The state keypressed reads inline (keyboard.h). Armed by the core after
    // a poll that found nothing, disarmed by any other poll and any key taken.
    QuickPoll& quick() { return quick_; }
    void Arm(const volatile sig_atomic_t* arrival) {
        quick_.armed = true;
        quick_.arrival = arrival;
        if (quick_.looks == 0) NewStretch();
    }
    void Disarm() { quick_.armed = false; }
    // A wait for a key ended: output from before it is no news for the next poll.
    void WaitEnded() {
        quick_.output = false;
        key_taken_ = true;
        rest_.Active();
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
            // The turn after a stretch of quick answers: the clock looked at
            // once they make a stride.
            if (++stretches_ >= std::max(stride_.value() / pacing::kClockLookEvery, 1)) {
                stretches_ = 0;
                PresentIfDue();
            }
            NewStretch();
        } else {
            AfterWrite();
        }
        return true;
    }
    static constexpr int64_t kFrameNs = std::chrono::nanoseconds{pacing::kFrameInterval}.count();
    static constexpr int64_t kNeverNs = std::chrono::nanoseconds::max().count();
    static int64_t Nanoseconds(std::chrono::milliseconds every) {
        if (every == std::chrono::milliseconds::max()) return kNeverNs;
        return std::chrono::nanoseconds{every}.count();
    }
    int64_t NowNs() { return looked_ns_ = clock_->MonotonicNow().count(); }
    // A look at the clock: a frame when one is due, and the stride to the
    // next look, which follows the loop's pace. A write's look leaves the
    // stretch of quick answers running, so that a loop that writes at every
    // step still asks the console every stride polls.
    [[gnu::noinline]] void PresentIfDue() {
        const int64_t now = NowNs();
        stride_.Looked(now);
        writes_ = 0;
        if (dirty_ && now - last_present_ns_ >= kFrameNs) PresentNow();
    }
    // Quick answers up to the next turn: a stride, at most kClockLookEvery.
    void NewStretch() {
        quick_.looks = static_cast<uint8_t>(std::min(stride_.value(), pacing::kClockLookEvery));
    }
    std::chrono::milliseconds RestOr(std::chrono::milliseconds wait) {
        return rest_.Wait(wait, NowNs());
    }
    void PresentNow() {
        rest_.Active();
        dirty_ = false;
        presented_ = true;
        last_present_ns_ = NowNs();
        if (!closed_) io_->Present(model_);
    }

    const console::Model& model_;
    ConsoleIo* io_;
    Clock* clock_;
    const volatile sig_atomic_t* arrival_;  // the console's, or null
    int64_t look_every_ns_;                 // the console's look interval
    int64_t looked_ns_ = 0;                 // the last look at the clock
    int64_t asked_ns_ = 0;                  // when the console was last asked
    bool dirty_ = false;                    // model changed since the last present
    bool presented_ = false;                // at least one present
    QuickPoll quick_;                       // output since the last poll, and the quick answer
    bool key_taken_ = false;                // a key taken or waited for since the last poll
    bool closed_ = false;                   // standard output written; no more presents
    int64_t last_present_ns_ = 0;
    int writes_ = 0;             // write statements since the clock was last looked at
    int stretches_ = 0;          // stretches of quick answers since the last look at their end
    pacing::LookStride stride_;  // writes or polls a look at the clock
    pacing::Rest rest_;          // for idle polls and waits for a key
};

}  // namespace platform::core
