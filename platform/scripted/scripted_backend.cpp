/*
 * Plays a script of keystrokes to a program on a simulated clock, and records what the program
 * shows, sounds and writes. Steps arrive strictly in order: only the one at next_ is tested
 * against its When, and PollInput moves it into the key buffer. Waiting does not sleep but moves
 * now_ns_ forward, straight to the next timed event if one falls within the wait. Calls that
 * present, work, sound or delay also check whether the next step has come due, so that the arrival
 * flag can rise between polls.
 */
#include "platform/scripted/scripted_backend.h"

#include <algorithm>

#include "platform/core/context.h"
#include "platform/keys.h"
#include "platform/scripted/scripted_display.h"

namespace platform {
namespace {

// The running program's console as it stands, which a key's condition reads
// before the pacer presents it.
const console::Model& RunScreen() { return core::Ctx().model; }

}  // namespace

When When::At(std::chrono::milliseconds time) {
    When w;
    w.kind_ = Kind::kAt;
    w.at_ms_ = time.count();
    return w;
}

When When::After(std::chrono::milliseconds delay) {
    When w;
    w.kind_ = Kind::kAfter;
    // Shares the field that At uses for an absolute time; here it is an offset from the previous
    // step's arrival.
    w.at_ms_ = delay.count();
    return w;
}

When When::Shows(int row, std::string text) {
    When w;
    w.kind_ = Kind::kShows;
    w.row_ = row;
    w.text_ = std::move(text);
    return w;
}

When When::Once(std::function<bool()> holds) {
    When w;
    w.kind_ = Kind::kOnce;
    w.holds_ = std::move(holds);
    return w;
}

When When::Waiting() {
    When w;
    w.kind_ = Kind::kWaiting;
    return w;
}

void ScriptedBackend::Press(uint16_t word, When when) {
    script_.push_back(Step{word, false, std::move(when)});
}

void ScriptedBackend::Type(std::string_view cp437_text, When when) {
    for (char ch : cp437_text) {
        Press(keys::ForCharacter(static_cast<uint8_t>(ch)), std::move(when));
        // The condition holds back the first character only; it has been moved from, so the rest
        // get a fresh default one. An empty text drops the condition altogether.
        when = When{};
    }
}

void ScriptedBackend::Paste(std::string_view cp437_text, When when) {
    for (char ch : cp437_text) {
        script_.push_back(
            Step{keys::ForCharacter(static_cast<uint8_t>(ch)), false, std::move(when), true});
        when = When{};
    }
}

void ScriptedBackend::Break(When when) { script_.push_back(Step{0, true, std::move(when)}); }

void ScriptedBackend::SetDisplay(ScriptedDisplay* display) {
    display_ = display;
    // The display is not owned and must outlive its use here.
    if (display_ != nullptr) display_->UseBackend(this);
}

Devices ScriptedBackend::devices() { return Devices{*this, *this, *this, display_}; }

void ScriptedBackend::Present(const console::Model& screen) {
    // This copy is what WriteStandardOutput later writes on; key conditions read the running
    // program's model instead.
    screen_ = screen;
    present_times_.push_back(now_ms());
    NoticeDue();
}

bool ScriptedBackend::Due(const When& when, bool waiting) const {
    switch (when.kind_) {
        case When::Kind::kAtOnce:
            return true;
        case When::Kind::kAt:
            return now_ms() >= when.at_ms_;
        case When::Kind::kAfter:
            return now_ms() >= last_arrival_ms_ + when.at_ms_;
        case When::Kind::kShows: {
            if (when.row_ < 1 || when.row_ > console::Model::kRows) return false;
            return RunScreen().RowText(when.row_).find(when.text_) != std::string::npos;
        }
        case When::Kind::kOnce:
            // Called at each test of the step, possibly many times before it holds, so it should
            // not depend on how often it is called.
            return when.holds_();
        case When::Kind::kWaiting:
            return waiting;
    }
    return false;
}

// The time in milliseconds at which the next step comes due, or -1 when the script is finished or
// the step hangs on something other than the clock.
int64_t ScriptedBackend::NextKeyTime() const {
    if (next_ >= script_.size()) return -1;
    const When& when = script_[next_].when;
    if (next_held_) return now_ms();
    if (when.kind_ == When::Kind::kAt) return when.at_ms_;
    if (when.kind_ == When::Kind::kAfter) return last_arrival_ms_ + when.at_ms_;
    return -1;
}

void ScriptedBackend::NoticeDue() {
    if (arrivals_ != Arrivals::kSignalled || next_held_ || next_ >= script_.size()) return;
    if (!Due(script_[next_].when, false)) return;
    // Latched, so the step is still delivered if its condition, such as a text on the screen, no
    // longer holds at the next poll. A kWaiting step is never latched, as it is tested here with
    // waiting false.
    next_held_ = true;
    arrival_ = 1;
}

const volatile sig_atomic_t* ScriptedBackend::InputArrival() {
    return arrivals_ == Arrivals::kUnsignalled ? nullptr : &arrival_;
}

std::chrono::milliseconds ScriptedBackend::LookEvery() {
    // Held down, as the page's: asked whenever a poll reaches the core.
    return arrivals_ == Arrivals::kHeldDown ? std::chrono::milliseconds{0}
                                            : std::chrono::milliseconds::max();
}

void ScriptedBackend::PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) {
    ++input_polls_;
    arrival_ = 0;
    // Even a poll that does not wait takes step_ns_, so a program polling in a loop can reach a
    // timed key.
    if (wait.count() <= 0) now_ns_ += step_ns_;
    if (wait.count() > 0) poll_waits_.push_back({now_ms(), wait.count()});
    for (int64_t left = wait.count() * kNsPerMs;;) {
        bool arrived = false;
        // A typed key waits for room in the buffer (the typist keeps pace); a
        // pasted one, and a break, arrive all the same.
        while (next_ < script_.size() &&
               (keys.HasRoom() || script_[next_].pasted || script_[next_].is_break) &&
               (next_held_ || Due(script_[next_].when, wait.count() > 0 && keys.Empty()))) {
            const Step& step = script_[next_++];
            next_held_ = false;
            // A following After step counts from here: After 0 ms can arrive in this same pass,
            // After 50 ms cannot.
            last_arrival_ms_ = now_ms();
            if (step.is_break) {
                keys.PushBreak();
            } else {
                keys.Push(step.word);
            }
            arrived = true;
        }
        // A held key that found no room stays signalled.
        if (next_held_) arrival_ = 1;
        if (arrived) {
            InputArrived();
            return;
        }
        if (left <= 0 || !keys.Empty()) return;
        const int64_t before = now_ns_;
        // False means the whole wait passed without a timed event. With 100 ms to wait from 0 and
        // a key due at 30, the clock jumps to 30, 70 ms are left, and the next pass takes the key.
        if (!WaitNs(left)) return;
        left -= now_ns_ - before;
    }
}

bool ScriptedBackend::WaitUpTo(int64_t ms) { return WaitNs(ms * kNsPerMs); }

bool ScriptedBackend::WaitNs(int64_t ns) {
    int64_t due = NextKeyTime();
    const int64_t display_due = display_ != nullptr ? display_->NextEventTime() : -1;
    // The earlier of key and display event wins, -1 standing for none.
    if (display_due >= 0 && (due < 0 || display_due < due)) due = display_due;
    if (due >= 0 && due * kNsPerMs <= now_ns_ + ns) {
        // An event already overdue must not turn the clock back.
        now_ns_ = std::max(now_ns_, due * kNsPerMs);
        idle_ns_ = 0;
        return true;
    }
    now_ns_ += ns;
    if (due >= 0) {
        idle_ns_ = 0;
        return false;
    }
    // Only waits with no timed event ahead add up here. Once they reach kPatience the run is
    // ended, so a program waiting for a key that never comes does not wait forever.
    idle_ns_ += ns;
    if (idle_ns_ >= std::chrono::nanoseconds{kPatience}.count()) EndScriptedRun();
    return false;
}

void ScriptedBackend::Work(std::chrono::nanoseconds spent) {
    if (spent.count() > 0) now_ns_ += spent.count();
    NoticeDue();
}

std::chrono::nanoseconds ScriptedBackend::MonotonicNow() {
    NoticeDue();
    return now();
}

void ScriptedBackend::Tone(int hertz) {
    tones_.push_back(ToneEvent{hertz, now_ms()});
    NoticeDue();
}

void ScriptedBackend::Delay(int milliseconds) {
    if (milliseconds > 0) now_ns_ += milliseconds * kNsPerMs;
    NoticeDue();
}

// Shown as a terminal shows it: at the cursor of the last presented screen,
// wrapping and scrolling over the whole screen whatever the window was.
void ScriptedBackend::WriteStandardOutput(std::string_view text) {
    stdout_.append(text);
    // Taken before SetWindow, which moves the cursor to the window's top left corner.
    const int column = screen_.CursorColumn(), row = screen_.CursorRow();
    screen_.SetWindow(1, 1, console::Model::kColumns, console::Model::kRows);
    screen_.GotoXY(column, row);
    for (char ch : text) {
        // Put(10) moves down but keeps the column, so a carriage return goes first; stdout_ keeps
        // the text as written.
        if (ch == '\n') screen_.Put(13);
        screen_.Put(static_cast<uint8_t>(ch));
    }
}

}  // namespace platform
