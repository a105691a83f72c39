// When the console model reaches the console's device, and every other
// interval the platform keeps: the pacing table and the rules it serves.
//
// Frames. The screen is presented before every wait for input, a delay, a
// tone or a closed file's sync to disk, and at the end of the program; otherwise at most once per
// kFrameInterval. A resize or a continue after a stop marks it changed, like
// output, so a flood of them is one frame per interval at most. The graphics
// window shows the frames and pointer moves it is handed at most once per
// kFrameInterval too, the page's canvas once per half of it, so that a reaction
// drawn in two presents (the pointer moved, then a new title) still reaches the
// same frame of the page.
//
// Working and idle loops. Output since the last keyboard poll (console text,
// graphics drawing, or work the program says it did) marks a working loop:
// that poll does not wait. Without it the loop idles, and its poll waits up
// to kIdlePollWait for input so that an idle busy loop does not burn a core;
// only the first poll after a key was taken or waited for is a single look,
// so that a closing flush of the keyboard goes on at once. A wait for a key
// waits in steps of kKeyWait, the screen presented before each. Both grow at
// rest (below).
//
// Noticing input while a program works. A console that signals arrivals (the
// terminal: SIGIO, unblocked at start whatever the parent's mask) is asked only
// once one came: a working poll that finds its flag down, with no key
// waiting, is answered by keypressed itself from QuickPoll (keyboard.h), but
// for one poll each time a stretch of quick answers runs out (the page, whose
// input comes only in the turns its polls give, keeps such a flag down). Any
// other console is asked at every working poll; the terminal without the
// signal reads at most once per kUnsignalledLook, and the page turns at most
// once per kPageTurnInterval. A key taken while more wait looks for input
// first, so a break behind them is marked at once.
//
// The clock. Read every 1 to kClockLookEvery write statements or quick
// answers, not at each, as the calculators write and poll after every step:
// the stride doubles while looks come less than 0.1 ms apart and halves while
// they come more than 0.5 ms apart. The page, where a look costs a call out,
// keeps its polls to the same pace, every 1 to kPageClockSkipMax of them.
//
// Rest. After kRestAfter with nothing arriving and nothing shown, a wait for
// input (an idle poll, a step of a wait for a key, a pointer read with nothing
// new, which otherwise waits kPointerIdleWait) lasts at least kRestWait: the
// rule of class Rest, kept by the pacer for the keyboard's waits, and by the
// window and the page for their own. A wait still ends at once for input, and
// on the terminal for a resize, a continue or a break sent from outside.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/core/backend.h"
#include "platform/keyboard.h"
#include "platform/model/console_model.h"

namespace platform::pacing {

using std::chrono::milliseconds;
inline constexpr milliseconds kFrameInterval{16};
inline constexpr milliseconds kIdlePollWait{10};
inline constexpr milliseconds kKeyWait{100};
inline constexpr milliseconds kUnsignalledLook{1};
inline constexpr milliseconds kPageTurnInterval{4};
inline constexpr int kClockLookEvery = 128;
inline constexpr int kPageClockSkipMax = 64;
inline constexpr milliseconds kRestAfter{1000};
inline constexpr milliseconds kRestWait{1000};
inline constexpr milliseconds kPointerIdleWait{10};

// How many writes or polls go between two looks at the clock, following the
// loop's pace: doubled while looks come less than 0.1 ms apart, halved while
// they come more than 0.5 ms apart, within 1 and `most`.
class LookStride {
public:
    explicit constexpr LookStride(int most) : most_(most) {}
    // A look at the clock, which read `now_ns`.
    void Looked(int64_t now_ns) {
        const int64_t since = now_ns - last_ns_;
        last_ns_ = now_ns;
        if (since < kSoonNs && stride_ < most_) stride_ *= 2;
        if (since > kLateNs && stride_ > 1) stride_ /= 2;
    }
    int value() const { return stride_; }

private:
    static constexpr int64_t kSoonNs = 100'000, kLateNs = 500'000;
    int most_;
    int stride_ = 1;
    int64_t last_ns_ = 0;
};

// The rest rule for one kind of wait. Reads no clock itself: the caller
// passes the time a wait begins.
class Rest {
public:
    // Input arrived or something was shown (since the last wait began).
    void Active() { active_ = true; }
    // How long a wait for input of `wait`, beginning at `now_ns`, may last.
    milliseconds Wait(milliseconds wait, int64_t now_ns) {
        if (active_) {
            active_ = false;
            since_ns_ = now_ns;
        }
        if (wait.count() <= 0 || now_ns - since_ns_ < kAfterNs) return wait;
        return std::max(wait, kRestWait);
    }

private:
    static constexpr int64_t kAfterNs = std::chrono::nanoseconds{kRestAfter}.count();
    bool active_ = true;  // the first wait starts the count
    int64_t since_ns_ = 0;
};

}  // namespace platform::pacing

namespace platform::core {

class Pacer {
public:
    Pacer(const console::Model& model, ConsoleIo& io, Clock& clock)
        : model_(model), io_(&io), clock_(&clock) {}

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
    // Before a wait for input, a delay, a tone or a file's sync, and at the end
    // of the program.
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
        return single_look ? std::chrono::milliseconds{0} : RestOr(pacing::kIdlePollWait);
    }
    // How long a step of a wait for a key may wait (the screen presented).
    std::chrono::milliseconds KeyWait() { return RestOr(pacing::kKeyWait); }
    // The state keypressed reads inline (keyboard.h). Armed by the core after
    // a poll that found nothing, disarmed by any other poll and any key taken.
    keyboard::internal::QuickPoll& quick() { return quick_; }
    void Arm(const volatile sig_atomic_t* arrival) {
        quick_.armed = true;
        quick_.arrival = arrival;
        if (quick_.looks == 0) quick_.looks = static_cast<uint8_t>(stride_.value());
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
            PresentIfDue();  // the turn after `stride_` quick answers
            quick_.looks = static_cast<uint8_t>(stride_.value());
            stretch_ended_ = quick_.armed;
        } else {
            AfterWrite();
        }
        return true;
    }
    static constexpr int64_t kFrameNs = std::chrono::nanoseconds{pacing::kFrameInterval}.count();
    int64_t NowNs() { return clock_->MonotonicNow().count(); }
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
    bool dirty_ = false;                   // model changed since the last present
    bool presented_ = false;               // at least one present
    keyboard::internal::QuickPoll quick_;  // output since the last poll, and the quick answer
    bool key_taken_ = false;               // a key taken or waited for since the last poll
    bool stretch_ended_ = false;           // the last BeforePoll ran out of quick answers
    bool closed_ = false;                  // standard output written; no more presents
    int64_t last_present_ns_ = 0;
    int writes_ = 0;  // write statements since the clock was last looked at
    pacing::LookStride stride_{pacing::kClockLookEvery};  // writes or quick answers a look
    pacing::Rest rest_;                                   // for idle polls and waits for a key
};

}  // namespace platform::core
