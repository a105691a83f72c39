// What a program reads of the pointer, from the changes a display takes in
// bunches: the pointer as it is now, but first each press and release it has
// not read yet, where it was made. A press followed by a move before the
// program looked is read at the press, then at the move; a short click is
// read held, then let go. Buttons pressed one after the other with none let
// go between are one press (both buttons together), and so are releases.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/display.h"

namespace graphics {

class PointerReadings {
public:
    // Button changes kept for the program; a flood beyond them is read as
    // the pointer is when it is read.
    static constexpr size_t kKept = 16;

    // The pointer is at (x, y) holding `held`: moved, or a button pressed or
    // let go there.
    void Changed(int16_t x, int16_t y, uint8_t held) {
        if (held != now_.buttons) Button(x, y, held, (held & ~now_.buttons) != 0);
        now_ = {x, y, held};
    }
    // Whether a button change waits to be read.
    bool Waiting() const { return count_ > 0; }
    // The oldest button change not read yet, else the pointer now.
    platform::PointerReading Read() {
        if (count_ == 0) return read_ = now_;
        read_ = changes_[first_].reading;
        first_ = (first_ + 1) % kKept;
        --count_;
        return read_;
    }
    // The pointer now, whatever waits.
    const platform::PointerReading& now() const { return now_; }
    // The reading the program was last given: where the arrow is drawn, so
    // that a move and what the program draws for it are one frame.
    const platform::PointerReading& read() const { return read_; }
    // Nothing held and nothing waiting, the pointer where it is.
    void Reset() {
        now_.buttons = 0;
        count_ = 0;
        read_ = now_;
    }

private:
    struct Change {
        platform::PointerReading reading;
        bool press;  // else a release
    };
    void Button(int16_t x, int16_t y, uint8_t held, bool press) {
        if (count_ > 0) {
            Change& last = changes_[(first_ + count_ - 1) % kKept];
            if (last.press == press) {  // one press, where it began; one release, where it ended
                last.reading.buttons = held;
                if (!press) last.reading.x = x, last.reading.y = y;
                return;
            }
        }
        if (count_ < kKept) changes_[(first_ + count_++) % kKept] = {{x, y, held}, press};
    }

    platform::PointerReading now_;
    platform::PointerReading read_;
    std::array<Change, kKept> changes_{};
    size_t first_ = 0, count_ = 0;
};

}  // namespace graphics
