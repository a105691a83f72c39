#include "platform/keyboard.h"

#include "platform/core/context.h"
#include "platform/keys.h"

namespace keyboard {

using platform::core::Context;
using platform::core::Ctx;

bool keypressed() {
    Context& c = Ctx();
    if (c.pending_scan >= 0 || !c.keys.Empty()) return true;
    platform::core::Poll(c, c.pacer.BeforePoll());
    return !c.keys.Empty();
}

void note_work() { Ctx().pacer.Output(); }

uint8_t readkey() {
    Context& c = Ctx();
    if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
    if (c.pending_scan >= 0) {
        uint8_t scan = static_cast<uint8_t>(c.pending_scan);
        c.pending_scan = -1;
        return scan;
    }
    if (c.keys.Empty()) platform::core::WaitForKey(c);
    if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
    uint16_t word = c.keys.Pop();
    if (keys::Ascii(word) == 0) c.pending_scan = keys::Scan(word);
    return keys::Ascii(word);
}

uint16_t read_keystroke() {
    Context& c = Ctx();
    if (c.pending_scan >= 0) {
        uint16_t word = keys::Word(static_cast<uint8_t>(c.pending_scan), 0);
        c.pending_scan = -1;
        return word;
    }
    if (c.keys.Empty()) platform::core::WaitForKey(c);
    return c.keys.Pop();
}

}  // namespace keyboard
