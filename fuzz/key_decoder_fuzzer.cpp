// Arbitrary bytes into the key decoder, whole and split where the input says:
// no crash, no hang, no more keys than bytes, and every step within its input.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/term/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool final : {false, true}) {
        for (size_t pos = 0; pos < bytes.size();) {
            term::Step step = term::DecodeFront(bytes.substr(pos), final);
            if (step.outcome == term::Outcome::kNeedMore) {
                if (final) __builtin_trap();
                break;
            }
            if (step.length == 0 || step.length > bytes.size() - pos) __builtin_trap();
            // A break only from Ctrl-C (alone, or with Alt: Esc before it).
            if (step.event.is_break && bytes[pos + step.length - 1] != 0x03) __builtin_trap();
            pos += step.length;
        }
    }
    // Split: the first byte picks the chunk size, the second the time step.
    if (size < 2) return 0;
    size_t chunk = data[0] % 8 + 1;
    int64_t tick = data[1] % 64;
    term::KeyDecoder decoder;
    std::vector<term::KeyEvent> out;
    int64_t now = 0;
    for (size_t pos = 2; pos < size; pos += chunk) {
        decoder.Feed(bytes.substr(pos, chunk), now, out);
        now += tick;
        decoder.Advance(now, out);
    }
    decoder.Advance(now + term::kEscTimeoutMs, out);
    if (decoder.holding() || out.size() > size - 2) __builtin_trap();
    return 0;
}
