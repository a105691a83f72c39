// The keyboard buffer: key words waiting to be read, and the Ctrl-Break mark.
//
// The program sees at most 15 waiting keystrokes, as on the PC. Keys that
// arrive while those 15 wait queue behind them, in order, and move up as the
// program takes keys, so what a program can use (a password and its Enter, a
// number line, a few lines typed ahead) reaches it whole. Past
// kPendingCapacity keys behind the 15 the rest of a burst is dropped, with one
// beep for the whole burst: a backlog the program would take more than a few
// seconds to work through, refusing every key, is not kept. The burst ends when
// the keys behind the 15 have all moved up; until then an arrival is taken only
// if it fits whole (a key typed after a paste, not the paste's next piece).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace platform {

// A decoded keystroke, as the backends deliver it.
struct KeyEvent {
    uint16_t word = 0;
    bool is_break = false;  // Ctrl-Break: the mark, and the key word 0
    bool operator==(const KeyEvent&) const = default;
};

class KeyBuffer {
public:
    static constexpr size_t kCapacity = 15;
    static constexpr size_t kPendingCapacity = 256;  // a whole number line twice over

    void Push(uint16_t word) {
        if (words_.size() < kCapacity + kPendingCapacity) {
            words_.push_back(word);
        } else if (!overflowing_) {
            overflowing_ = true;
            ++dropped_bursts_;
        }
    }
    // Ctrl-Break: the mark at once, wherever the break stands in the queue,
    // and the key word 0 in its place.
    void PushBreak() {
        break_marked_ = true;
        Push(0);
    }
    // Moves one arrival's decoded keystrokes in, in order, and empties
    // `events`. While a burst overflows, an arrival that does not fit whole is
    // dropped whole; a break in it is marked all the same.
    void Deliver(std::vector<KeyEvent>& events) {
        const bool drop =
            overflowing_ && kCapacity + kPendingCapacity - words_.size() < events.size();
        for (const KeyEvent& e : events) {
            if (drop) {
                if (e.is_break) break_marked_ = true;
            } else if (e.is_break) {
                PushBreak();
            } else {
                Push(e.word);
            }
        }
        events.clear();
    }
    // Whether fewer than 15 keystrokes wait (a typist's next key would be seen).
    bool HasRoom() const { return words_.size() < kCapacity; }
    // Bursts that dropped input since the last call: one beep each.
    int TakeDropped() { return std::exchange(dropped_bursts_, 0); }
    bool Empty() const { return words_.empty(); }
    uint16_t Pop() {
        uint16_t w = words_.front();
        words_.pop_front();
        if (words_.size() <= kCapacity) overflowing_ = false;
        return w;
    }
    // Every waiting keystroke, those queued behind the 15 too.
    void Clear() {
        words_.clear();
        overflowing_ = false;
    }
    bool BreakMarked() const { return break_marked_; }
    void ClearBreak() { break_marked_ = false; }

private:
    std::deque<uint16_t> words_;  // the 15 the program sees, then those queued behind
    bool break_marked_ = false;
    bool overflowing_ = false;  // dropping input since the queue was last full
    int dropped_bursts_ = 0;
};

}  // namespace platform
