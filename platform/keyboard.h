// Keyboard: a buffer of PC key words (scan code * 256 + character code, US layout).
// Ctrl-Break (the terminal's interrupt key) puts the key word 0 in the buffer and
// marks a break. The next readkey or console write then empties the buffer,
// writes "^C" and a line end and halts with exit code 255. keypressed and
// read_keystroke do not act on the mark.
#pragma once

#include <cstdint>

#include "platform/core/quick_poll.h"

namespace keyboard {

namespace internal {

extern platform::core::QuickPoll* g_quick_poll;  // the running program's

bool Keypressed();  // all other cases

}  // namespace internal

// True when a keystroke waits (or the second code of an extended key); takes none.
// Polled again with no output and no key taken in between, it may wait briefly
// for input so that an idle busy loop does not burn a core.
inline bool keypressed() {
    platform::core::QuickPoll& q = *internal::g_quick_poll;
    if (q.output && q.armed && *q.arrival == 0 && --q.looks != 0) {
        q.output = false;
        return false;
    }
    return internal::Keypressed();
}

// The program is at work although it wrote nothing since the last keypressed:
// the next keypressed does not wait, as after output.
inline void note_work() { internal::g_quick_poll->output = true; }

// Waits for and takes a keystroke: its character code, or 0 for a key without
// one, the next call then giving its scan code.
uint8_t readkey();

// Waits for and takes one key word: scan code high, character code low
// (0 for a key without one). No echo. Ctrl-Break gives 0.
uint16_t read_keystroke();

}  // namespace keyboard
