/*
 * Serves keyboard polls and reads from the run's shared context, where pending_scan holds the
 * second half of a key that readkey has only half given out, or -1.
 */
#include "platform/keyboard.h"

#include "platform/core/context.h"
#include "platform/keys.h"

namespace keyboard {

using platform::core::Context;
using platform::core::Ctx;

namespace internal {

// A scan code still owed counts as a waiting key; it and buffered keys return before the pacer is
// consulted.
bool Keypressed() {
    Context& c = Ctx();
    if (c.pending_scan >= 0 || !c.keys.Empty()) return true;
    const std::chrono::milliseconds wait = c.pacer.BeforePoll();
    if (platform::core::PollAsks(c, wait)) {
        platform::core::Poll(c, wait);
        if (!c.keys.Empty()) return true;
    }
    // Nothing waits: the next working poll can be answered inline.
    if (platform::core::SignalledInput(c)) c.pacer.Arm(c.input_arrival);
    return false;
}

}  // namespace internal

uint8_t readkey() {
    Context& c = Ctx();
    if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
    if (c.pending_scan >= 0) {
        uint8_t scan = static_cast<uint8_t>(c.pending_scan);
        c.pending_scan = -1;
        return scan;
    }
    platform::core::AwaitKey(c);
    // The break may have arrived during the wait, so the mark is checked again before the pop.
    if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
    c.pacer.KeyTaken();
    // More keys may be buffered, so the next keypressed must not answer inline that nothing waits.
    c.pacer.Disarm();
    uint16_t word = c.keys.Pop();
    // F1 (0x3B00) gives 0 now and 0x3B on the next call.
    if (keys::Ascii(word) == 0) c.pending_scan = keys::Scan(word);
    return keys::Ascii(word);
}

uint16_t read_keystroke() {
    Context& c = Ctx();
    if (c.pending_scan >= 0) {
        // After readkey gave F1's 0, this rebuilds 0x3B00 without waiting.
        uint16_t word = keys::Word(static_cast<uint8_t>(c.pending_scan), 0);
        c.pending_scan = -1;
        return word;
    }
    platform::core::AwaitKey(c);
    c.pacer.KeyTaken();
    c.pacer.Disarm();
    return c.keys.Pop();
}

}  // namespace keyboard
