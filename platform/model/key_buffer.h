// The keyboard buffer: key words waiting to be read, and the Ctrl-Break mark.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class KeyBuffer {
public:
    void Push(uint16_t word) { words_.push_back(word); }
    // Ctrl-Break: the key word 0 and the mark.
    void PushBreak() {
        words_.push_back(0);
        break_marked_ = true;
    }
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
};

}  // namespace platform
