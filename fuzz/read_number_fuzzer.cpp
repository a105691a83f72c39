// Bytes typed as keys at a number prompt: every input gives the number an
// independent reading of the line expects, runtime error 106, a break, or a
// used-up script; never a crash or a hang.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/model/key_buffer.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_run.h"

namespace {

int32_t g_value;

void Program() { g_value = console::read_whole_number(); }

struct Expected {
    int code;
    int32_t value;
};

Expected ParseToken(const std::string& token) {
    const char* p = token.data();
    const char* end = p + token.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p < end && *p == '$') {
        ++p;
        uint64_t v = 0;
        auto [rest, error] = std::from_chars(p, end, v, 16);
        if (p == end || rest != end || error != std::errc() || v > 0xFFFFFFFFULL) return {106, 0};
        uint32_t bits = static_cast<uint32_t>(v);
        return {0, static_cast<int32_t>(negative ? 0u - bits : bits)};
    }
    if (p == end || *p < '0' || *p > '9') return {106, 0};
    int64_t v = 0;
    auto [rest, error] = std::from_chars(p, end, v, 10);
    if (rest != end || error != std::errc()) return {106, 0};
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return {106, 0};
    return {0, static_cast<int32_t>(v)};
}

// The line editor and number rule, written out plainly. Before every key is
// taken the keyboard is looked at: typed keys come while fewer than 15 wait,
// and a break whatever the room, marked at once.
Expected Reference(const uint8_t* data, size_t size) {
    std::string line;
    std::deque<uint8_t> waiting;
    size_t next = 0;
    bool marked = false;
    for (;;) {
        if (marked) return {255, 0};
        while (next < size &&
               (waiting.size() < platform::KeyBuffer::kCapacity || data[next] == 0)) {
            marked = marked || data[next] == 0;
            waiting.push_back(data[next++]);
        }
        if (waiting.empty()) break;
        if (marked) return {255, 0};
        const uint8_t b = waiting.front();
        waiting.pop_front();
        if (b == 8) {
            if (!line.empty()) line.pop_back();
        } else if (b == 27) {
            line.clear();
        } else if (b == 13) {
            size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos) {
                size_t stop = line.find(' ', start);
                std::string token =
                    line.substr(start, stop == std::string::npos ? stop : stop - start);
                return ParseToken(token.substr(0, 32));
            }
            line.clear();
        } else if (b >= 32 && b != 127 && line.size() < 126) {
            line.push_back(static_cast<char>(b));
        }
    }
    return {platform::kScriptExhausted, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    platform::ScriptedBackend backend;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            backend.Break();
        } else {
            backend.Press(keys::ForCharacter(data[i]));
        }
    }
    g_value = 0;
    platform::RunOptions options;
    options.heap_size = 1024;  // not used here; keeps each run cheap
    int code = platform::testing::RunScripted(backend, Program, options);
    Expected expected = Reference(data, size);
    if (code != expected.code) __builtin_trap();
    if (code == 0 && g_value != expected.value) __builtin_trap();
    if (code == 106 && backend.standard_output().rfind("Runtime error 106 at ", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}
