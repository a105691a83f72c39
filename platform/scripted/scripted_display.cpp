/*
 * Plays a scripted pointer and scripted keys against the backend's virtual time, and keeps what
 * was last presented. Pointer steps and keys are lists in time order, and what holds at a moment
 * is worked out from the clock at each call. Reads and polls wait through the backend, which asks
 * NextEventTime how far time may jump.
 */
#include "platform/scripted/scripted_display.h"

#include <algorithm>

#include "platform/scripted/scripted_backend.h"

namespace platform {

void ScriptedDisplay::Move(int16_t x, int16_t y, uint8_t buttons, std::chrono::milliseconds hold) {
    // Each step starts where the one before ends, so steps_ stays in time order, as ReadingAt and
    // NextEventTime need. A hold of 0 counts as 1 ms, or the next step would hide this one.
    steps_.push_back({{x, y, buttons}, steps_end_ms_});
    steps_end_ms_ += std::max<int64_t>(hold.count(), 1);
}

void ScriptedDisplay::PressAt(std::chrono::milliseconds time, uint16_t word) {
    // Keys given for the same time keep the order of the calls.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), time.count(),
                               [](int64_t t, const TimedKey& k) { return t < k.at_ms; });
    keys_.insert(at, {time.count(), word});
}

bool ScriptedDisplay::Open(Clock& clock) {
    if (!available_) return false;
    open_ = true;
    pump_.Open(clock);
    return true;
}

void ScriptedDisplay::Close() { open_ = false; }

void ScriptedDisplay::Present(const Frame& frame) {
    CopyChanged(frame.pixels, last_frame_.data(), frame.touched);
    last_touched_ = frame.touched;
    last_palette_ = frame.palette;
    pointer_visible_ = frame.pointer_visible;
    ++presents_;
}

// Without a backend time stands at 0.
int64_t ScriptedDisplay::Now() const { return backend_ != nullptr ? backend_->now_ms() : 0; }

PointerReading ScriptedDisplay::ReadingAt(int64_t ms) const {
    PointerReading reading;
    for (const Step& step : steps_) {
        if (step.from_ms > ms) break;
        reading = step.reading;
    }
    return reading;
}

bool ScriptedDisplay::KeyDue() const {
    return delivered_ < keys_.size() && keys_[delivered_].at_ms <= Now();
}

int64_t ScriptedDisplay::NextEventTime() const {
    if (!open_) return -1;
    const int64_t now = Now();
    int64_t next = -1;
    for (const Step& step : steps_) {
        if (step.from_ms > now) {
            next = step.from_ms;
            break;
        }
    }
    for (size_t i = delivered_; i < keys_.size(); ++i) {
        // A key already due is no future event, even if still undelivered. With now 10, a step at
        // 50 and a key at 30, the result is 30.
        if (keys_[i].at_ms <= now) continue;
        if (next < 0 || keys_[i].at_ms < next) next = keys_[i].at_ms;
        break;
    }
    return next;
}

size_t ScriptedDisplay::KeysDue() const {
    size_t due = 0;
    while (due < keys_.size() && keys_[due].at_ms <= Now()) ++due;
    return due;
}

bool ScriptedDisplay::TakeInput(std::chrono::milliseconds wait) {
    if (wait.count() > 0 && backend_ != nullptr) backend_->WaitUpTo(wait.count());
    const PointerReading reading = ReadingAt(Now());
    // A step that repeats the last reading is not news.
    return !read_before_ || reading.x != last_read_.x || reading.y != last_read_.y ||
           reading.buttons != last_read_.buttons || KeysDue() > keys_seen_;
}

PointerReading ScriptedDisplay::ReadPointer() {
    pump_.ReadPointer();
    // Read after the pump, whose wait may have moved the time on.
    const PointerReading reading = ReadingAt(Now());
    read_before_ = true;
    last_read_ = reading;
    keys_seen_ = KeysDue();
    return reading;
}

void ScriptedDisplay::PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) {
    for (int64_t left = wait.count();;) {
        bool arrived = false;
        // Keys that find no room stay due for a later poll.
        while (KeyDue() && keys.HasRoom()) {
            keys.Push(keys_[delivered_++].word);
            arrived = true;
        }
        if (arrived && backend_ != nullptr) backend_->InputArrived();
        if (arrived || left <= 0 || !keys.Empty() || backend_ == nullptr) return;
        const int64_t before = Now();
        if (!backend_->WaitUpTo(left)) return;
        left -= Now() - before;
        if (!KeyDue()) return;  // the backend's input fell due: the wait ends for it
    }
}

}  // namespace platform
