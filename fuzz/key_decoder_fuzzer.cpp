// Arbitrary bytes into the key decoder, whole and split where the input says,
// in UTF-8 and in other character sets: no crash, no hang, no more keys than
// bytes, and every step within its input. Reports the terminal sends, made
// from the same bytes, decode to no key, and mouse reports to their numbers.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/term/key_decoder.h"

namespace {

// Steps over all of `bytes` with DecodeFront; traps on a broken step.
void StepThrough(std::string_view bytes, const term::KeyCharset& charset) {
    for (bool final : {false, true}) {
        for (size_t pos = 0; pos < bytes.size();) {
            term::Step step = term::DecodeFront(bytes.substr(pos), final, charset);
            if (step.outcome == term::Outcome::kNeedMore) {
                if (final) __builtin_trap();
                break;
            }
            if (step.length == 0 || step.length > bytes.size() - pos) __builtin_trap();
            // A report is a whole CSI sequence: Esc [ ... final byte.
            if (step.outcome == term::Outcome::kReport &&
                (step.length < 3 || bytes[pos] != 0x1B || bytes[pos + 1] != '[' ||
                 step.report.count > std::size(step.report.params)))
                __builtin_trap();
            // A break only from Ctrl-C (alone, or with Alt: Esc before it).
            if (step.event.is_break && bytes[pos + step.length - 1] != 0x03) __builtin_trap();
            pos += step.length;
        }
    }
}

// Whole, `bytes` is one report that gives no key.
void ExpectNoKey(const std::string& bytes) {
    for (bool final : {false, true}) {
        term::Step step = term::DecodeFront(bytes, final);
        if (step.outcome != term::Outcome::kDrop || step.length != bytes.size()) __builtin_trap();
    }
}

// The SGR mouse report of these numbers decodes to them, whole.
void ExpectMouseReport(int button, int column, int row) {
    const std::string bytes = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) +
                              ";" + std::to_string(row) + (button & 1 ? "M" : "m");
    for (bool final : {false, true}) {
        const term::Step step = term::DecodeFront(bytes, final);
        if (step.outcome != term::Outcome::kReport || step.length != bytes.size() ||
            step.report.count != 3 || step.report.params[0] != button ||
            step.report.params[1] != column || step.report.params[2] != row)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const term::KeyCharset kCharsets[] = {
        term::KeyCharset(),
        term::KeyCharset::For("ISO-8859-2"),
        term::KeyCharset::For("GB18030"),
        term::KeyCharset::For("CP1258"),
    };
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const term::KeyCharset& charset = kCharsets[size > 0 ? data[0] / 8 % 4 : 0];
    StepThrough(bytes, charset);

    // Its printable bytes as a control string's body, each way it can end,
    // and its first three bytes as an X10 mouse report's.
    std::string body;
    for (char c : bytes)
        if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) body += c;
    if (body.size() < 60000) {
        for (char introducer : {']', 'P', 'X', '^', '_'}) {
            ExpectNoKey("\x1b" + std::string(1, introducer) + body + "\x1b\\");
            ExpectNoKey("\x1b" + std::string(1, introducer) + body + "\a");
        }
    }
    if (size >= 3) ExpectNoKey("\x1b[M" + std::string(bytes.substr(0, 3)));
    // Its first three bytes as an SGR mouse report's numbers: that report.
    if (size >= 3) ExpectMouseReport(data[0], data[1], data[2]);

    // Split: the first byte picks the chunk size, the second the time step.
    if (size < 2) return 0;
    size_t chunk = data[0] % 8 + 1;
    int64_t tick = data[1] % 64;
    term::KeyDecoder decoder(charset);
    std::vector<term::KeyEvent> out;
    int64_t now = 0;
    for (size_t pos = 2; pos < size; pos += chunk) {
        decoder.Feed(bytes.substr(pos, chunk), now, out);
        now += tick;
        decoder.Advance(now, out);
    }
    decoder.Advance(now + platform::pacing::kEscTimeout.count(), out);
    // No more keys and reports than bytes, a report at least three bytes.
    if (decoder.holding() || out.size() + 3 * decoder.TakeReports().size() > size - 2)
        __builtin_trap();
    return 0;
}
