// Key decoder: bytes typed at a terminal -> PC key words (scan * 256 + char,
// US layout). Pure and incremental: bytes are fed as they arrive with the time
// they arrived, and bytes that may begin a longer sequence (Esc, a UTF-8 lead
// byte) are held until the rest comes or the timeout has passed. Reports the
// terminal sends unasked (mouse, colours, device strings) are no keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/model/key_buffer.h"
#include "platform/model/pacing.h"

namespace term {

// Ctrl-C (byte 3) is Ctrl-Break, not a key.
using KeyEvent = platform::KeyEvent;

enum class Outcome {
    kKey,       // `event` decoded from the first `length` bytes
    kNeedMore,  // the bytes so far begin a sequence; wait for more
    kDrop,      // the first `length` bytes mean no key
    kReport,    // the first `length` bytes are `report`, the terminal's, not typed
};

// What a terminal sends of its own accord or when asked: a mouse report, an
// answer to a query. No key.
struct Report {
    enum Kind : uint8_t {
        kMousePress,        // SGR mouse (1006): button code, column, row; pressed or moved
        kMouseRelease,      // SGR mouse: button code, column, row; released
        kDeviceAttributes,  // primary device attributes (DA1): the terminal's features
        kModeState,         // DECRQM's answer: the mode, and 0 unknown, 1 set, 2 reset, 3, 4 fixed
        kWindowReport,      // CSI t answers: 4 text area, 6 cell, in pixels: height, width
    };
    Kind kind;
    uint8_t count = 0;    // parameters given
    int params[16] = {};  // the numbers in order; those past count are 0
    bool operator==(const Report& o) const {
        return kind == o.kind && count == o.count && std::equal(params, params + count, o.params);
    }
};

struct Step {
    Outcome outcome;
    KeyEvent event;
    size_t length = 0;
    Report report{};
};

// How the bytes of a character past ASCII are read: as UTF-8, or in the
// character set of the user's locale, as the terminal sends them there.
class KeyCharset {
public:
    KeyCharset() = default;  // UTF-8
    // For a character set as nl_langinfo(CODESET) names it ("ISO-8859-2").
    // UTF-8 reads as UTF-8, and so do ASCII (a terminal that sends more than
    // ASCII there sends UTF-8, most likely) and one that iconv does not know.
    static KeyCharset For(std::string_view codeset);

    // The character that begins `bytes` (its first byte 0x80 or above): its
    // code page 437 key, or a key without a character where the code page
    // lacks it. Bytes that are no character are dropped.
    Step DecodeCharacter(std::string_view bytes, bool final) const;

private:
    std::shared_ptr<void> from_;  // iconv from the character set to UTF-32LE; none: UTF-8
};

// Decodes the front of `bytes` (not empty). With `final` (no more bytes will
// come: the timeout has passed) a sequence begun but not finished is decided:
// a lone Esc is the Esc key, an unfinished character is dropped.
Step DecodeFront(std::string_view bytes, bool final, const KeyCharset& charset = {});

class KeyDecoder {
public:
    explicit KeyDecoder(KeyCharset charset = {},
                        int64_t timeout_ms = platform::pacing::kEscTimeout.count())
        : charset_(std::move(charset)), timeout_ms_(timeout_ms) {}

    // Bytes that arrived at now_ms; appends the keys they complete.
    void Feed(std::string_view bytes, int64_t now_ms, std::vector<KeyEvent>& out);
    // No bytes came until now_ms: held bytes whose timeout has passed are decided.
    void Advance(int64_t now_ms, std::vector<KeyEvent>& out);

    bool holding() const { return !held_.empty(); }
    // The terminal's reports among the bytes fed since the last call, in order.
    std::vector<Report> TakeReports() { return std::exchange(reports_, {}); }
    // When the held bytes will be decided (valid while holding()).
    int64_t deadline_ms() const { return held_since_ms_ + timeout_ms_; }

private:
    void Drain(bool final, std::vector<KeyEvent>& out);

    KeyCharset charset_;
    int64_t timeout_ms_;
    std::string held_;
    int64_t held_since_ms_ = 0;
    std::vector<Report> reports_;
};

}  // namespace term
