// The keyboard buffer: key words waiting to be read (at most 15, as on the PC),
// and the Ctrl-Break mark.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace platform {

class KeyBuffer {
public:
    static constexpr size_t kCapacity = 15;

    // A keystroke that finds the buffer full is dropped, and counted for the
    // beep that answers it.
    void Push(uint16_t word) {
        if (words_.size() < kCapacity) {
            words_.push_back(word);
        } else {
            ++dropped_;
        }
    }
    // Ctrl-Break: the mark at once, and the key word 0 as a keystroke.
    void PushBreak() {
        break_marked_ = true;
        Push(0);
    }
    bool HasRoom() const { return words_.size() < kCapacity; }
    // Keystrokes dropped since the last call.
    int TakeDropped() { return std::exchange(dropped_, 0); }
    bool Empty() const { return words_.empty(); }
    uint16_t Pop() {
        uint16_t w = words_.front();
        words_.pop_front();
        return w;
    }
    void Clear() { words_.clear(); }
    bool BreakMarked() const { return break_marked_; }
    void ClearBreak() { break_marked_ = false; }
    size_t Size() const { return words_.size(); }

private:
    std::deque<uint16_t> words_;
    bool break_marked_ = false;
    int dropped_ = 0;
};

}  // namespace platform
