// Key decoder: bytes typed at a terminal -> PC key words (scan * 256 + char,
// US layout). Pure and incremental: bytes are fed as they arrive with the time
// they arrived, and bytes that may begin a longer sequence (Esc, a UTF-8 lead
// byte) are held until the rest comes or the timeout has passed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/key_buffer.h"

namespace term {

// How long a lone Esc waits for the rest of an escape sequence.
inline constexpr int64_t kEscTimeoutMs = 50;

// Ctrl-C (byte 3) is Ctrl-Break, not a key.
using KeyEvent = platform::KeyEvent;

enum class Outcome {
    kKey,       // `event` decoded from the first `length` bytes
    kNeedMore,  // the bytes so far begin a sequence; wait for more
    kDrop,      // the first `length` bytes mean no key
};

struct Step {
    Outcome outcome;
    KeyEvent event;
    size_t length = 0;
};

// Decodes the front of `bytes` (not empty). With `final` (no more bytes will
// come: the timeout has passed) a sequence begun but not finished is decided:
// a lone Esc is the Esc key, an unfinished UTF-8 character is dropped.
Step DecodeFront(std::string_view bytes, bool final);

class KeyDecoder {
public:
    explicit KeyDecoder(int64_t timeout_ms = kEscTimeoutMs) : timeout_ms_(timeout_ms) {}

    // Bytes that arrived at now_ms; appends the keys they complete.
    void Feed(std::string_view bytes, int64_t now_ms, std::vector<KeyEvent>& out);
    // No bytes came until now_ms: held bytes whose timeout has passed are decided.
    void Advance(int64_t now_ms, std::vector<KeyEvent>& out);

    bool holding() const { return !held_.empty(); }
    // When the held bytes will be decided (valid while holding()).
    int64_t deadline_ms() const { return held_since_ms_ + timeout_ms_; }

private:
    void Drain(bool final, std::vector<KeyEvent>& out);

    int64_t timeout_ms_;
    std::string held_;
    int64_t held_since_ms_ = 0;
};

}  // namespace term
