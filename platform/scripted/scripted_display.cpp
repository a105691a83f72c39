#include "platform/scripted/scripted_display.h"

#include <algorithm>

#include "platform/scripted/scripted_backend.h"

namespace platform {
namespace {

// Reads or waiting polls past the end of the script before the run is ended
// (many, so that keys the backend still holds back can arrive).
constexpr int64_t kReadsBeyondScript = 100000;
constexpr int64_t kWaitsBeyondScript = 100000;

}  // namespace

void ScriptedDisplay::Move(int16_t x, int16_t y, uint8_t buttons, int reads) {
    steps_.push_back({{x, y, buttons}, std::max(reads, 1)});
}

void ScriptedDisplay::PressAtRead(int64_t read, uint16_t word) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), read,
                               [](int64_t r, const TimedKey& k) { return r < k.read; });
    keys_.insert(at, {read, word});
}

bool ScriptedDisplay::Open() {
    if (!available_) return false;
    open_ = true;
    return true;
}

void ScriptedDisplay::Close() { open_ = false; }

void ScriptedDisplay::Present(const uint8_t* pixels, const Palette& palette, bool pointer_visible,
                              PointerReading) {
    last_frame_.assign(pixels, pixels + kGraphicsWidth * kGraphicsHeight);
    last_palette_ = palette;
    pointer_visible_ = pointer_visible;
    ++presents_;
}

bool ScriptedDisplay::ScriptDone() const {
    return step_ + 1 >= steps_.size() && delivered_ == keys_.size();
}

PointerReading ScriptedDisplay::ReadPointer() {
    ++reads_;
    if (steps_.empty()) return {};
    PointerReading reading = steps_[step_].reading;
    if (step_ + 1 < steps_.size() && ++step_reads_ >= steps_[step_].reads) {
        ++step_;
        step_reads_ = 0;
    }
    if (ScriptDone() && ++reads_beyond_ > kReadsBeyondScript) EndScriptedRun();
    return reading;
}

void ScriptedDisplay::PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) {
    bool delivered = false;
    while (delivered_ < keys_.size() && keys_[delivered_].read <= reads_ && keys.HasRoom()) {
        keys.Push(keys_[delivered_++].word);
        delivered = true;
    }
    if (delivered || wait.count() == 0 || !ScriptDone()) {
        waits_beyond_ = 0;
        return;
    }
    if (++waits_beyond_ > kWaitsBeyondScript) EndScriptedRun();
}

}  // namespace platform
