// Every interval and throttle of the platform, and the rules they serve: the
// pacing table. The pacer (platform/core/pacer.h) keeps the console's, the
// backends their own; the page's scripts keep theirs in web/pacing.mjs.
//
// Frames. The screen is presented before every wait for input, a delay or a
// closed file's sync to disk, and at the end of the program; otherwise at
// most once per kFrameInterval. (A tone is no wait: a beep's own delay
// presents.) A resize or a continue after a stop marks it changed, like
// output, so a flood of them is one frame per interval at most. Every
// graphics display shows what it is handed at the display pump's rule
// (platform/graphics/display_pump.h): when the program comes back for input,
// at most once per kFrameInterval too, so that a reaction drawn in two
// presents (the pointer moved, then a new title) reaches the same frame.
//
// Working and idle loops. Output since the last keyboard poll (console text,
// graphics drawing, or work the program says it did) marks a working loop:
// that poll does not wait. Without it the loop idles, and its poll waits up
// to kIdlePollWait for input so that an idle busy loop does not burn a core;
// only the first poll after a key was taken or waited for is a single look,
// so that a closing flush of the keyboard goes on at once. A wait for a key
// waits in steps of kKeyWait, the screen presented before each. Both grow at
// rest (below). A pointer read with nothing new waits up to kPointerIdleWait.
//
// Noticing input while a program works. Whether a poll asks the console is
// one rule (Pacer::AsksConsole): a poll that may wait asks; otherwise the
// console is asked while its arrival flag is up (the terminal's: raised by
// SIGIO, unblocked at start whatever the parent's mask, by a break, a resize
// or a continue, and while a lone Esc waits), and with the flag down once its
// look interval (ConsoleIo::LookEvery) has passed since it was last asked:
// never for the terminal with SIGIO, kUnsignalledLook for the terminal
// without it, at every poll that reaches the core for the page, whose input
// comes only in the turns its polls give (a turn at most once per
// kPageTurnInterval). While the flag is down keypressed answers inline, but
// for one poll each time a stretch of such answers runs out. A console
// without a flag is asked at every poll. A key taken while more wait asks by
// the same rule first, so a break behind them is marked at once. A lone Esc
// waits kEscTimeout for the rest of an escape sequence.
//
// The clock. Read every 1 to kClockLookEvery write statements or polls, not
// at each, as the calculators write and poll after every step: the stride
// doubles while looks come less than kLookSoon apart and halves while they
// come more than kLookLate apart. A clock whose read is a call out of the
// program (the page's) is read every 1 to kCostlyClockLookEvery, its quick
// answers still running out every kClockLookEvery at most. The page's turns
// go by the time of the last look.
//
// Rest. After kRestAfter with nothing arriving and nothing shown, a wait for
// input (an idle poll, a step of a wait for a key, a pointer read with nothing
// new) lasts at least kRestWait: the rule of class Rest, kept by the pacer for
// the keyboard's waits, and by the window and the page for their own. A wait
// still ends at once for input, and on the terminal for a resize, a continue
// or a break sent from outside.
//
// A terminal too small. Started in the background, the program looks for the
// foreground every kForegroundLook; asked to grow, a terminal is given
// kResizeAnswerTries looks kResizeAnswerWait apart; one that stays too small
// is looked at every kSizeLook.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace platform::pacing {

using std::chrono::microseconds;
using std::chrono::milliseconds;
inline constexpr milliseconds kFrameInterval{16};
inline constexpr milliseconds kIdlePollWait{10};
inline constexpr milliseconds kKeyWait{100};
inline constexpr milliseconds kPointerIdleWait{10};
inline constexpr milliseconds kUnsignalledLook{1};
inline constexpr milliseconds kPageTurnInterval{4};
inline constexpr milliseconds kEscTimeout{50};
inline constexpr int kClockLookEvery = 128;
inline constexpr int kCostlyClockLookEvery = 2048;
inline constexpr microseconds kLookSoon{100};
inline constexpr microseconds kLookLate{500};
inline constexpr milliseconds kRestAfter{1000};
inline constexpr milliseconds kRestWait{1000};
inline constexpr milliseconds kForegroundLook{50};
inline constexpr milliseconds kResizeAnswerWait{30};
inline constexpr int kResizeAnswerTries = 10;
inline constexpr milliseconds kSizeLook{50};

// How many writes or polls go between two looks at the clock, following the
// loop's pace: doubled while looks come less than kLookSoon apart, halved
// while they come more than kLookLate apart, within 1 and `most`.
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
    static constexpr int64_t kSoonNs = std::chrono::nanoseconds{kLookSoon}.count();
    static constexpr int64_t kLateNs = std::chrono::nanoseconds{kLookLate}.count();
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
