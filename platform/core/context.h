// The program-wide state behind the services: one per RunProgram, plus a
// stand-in used outside any run. Internal to the core.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/files.h"
#include "platform/model/console_model.h"
#include "platform/model/heap_arena.h"
#include "platform/model/key_buffer.h"

namespace platform::core {

// Thrown when a scripted run has no more keys for a program that waits.
struct ScriptExhausted {};

inline constexpr int64_t kPresentIntervalNs = 16'000'000;
inline constexpr std::chrono::milliseconds kIdleWait{10};
inline constexpr std::chrono::milliseconds kBlockingWait{100};

struct OpenFile {
    files::TextFile* file;
    int fd;
    std::string temp_name;
};

struct Context {
    Context(Backend& backend, uint8_t attr, int32_t heap_size)
        : backend(&backend), model(attr), arena(heap_size) {}

    Backend* backend;
    console::Model model;
    KeyBuffer keys;
    heap::Arena arena;
    std::vector<InputSource*> sources;
    std::vector<OpenFile> open_files;
    int pending_scan = -1;           // second code of an extended key taken by readkey
    bool dirty = false;              // model changed since the last present
    bool presented = false;          // at least one present
    bool output_since_poll = false;  // output since the last keypressed
    bool console_closed = false;     // standard output written; no more presents
    int64_t last_present_ns = 0;
    uint32_t writes = 0;  // write statements, for looking at the clock now and then
};

extern Context* g_context;
inline Context& Ctx() { return *g_context; }

inline int64_t CoarseNowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void PresentNow(Context& c);
// Presents when the model changed and the last present is long enough ago.
inline void MaybePresent(Context& c) {
    if (c.dirty && CoarseNowNs() - c.last_present_ns >= kPresentIntervalNs) PresentNow(c);
}
// After a write statement: the clock is looked at only every few writes,
// as the calculators write after every step.
inline void MaybePresentAfterWrite(Context& c) {
    if ((++c.writes & 31) == 0) MaybePresent(c);
}
inline void PresentIfDirty(Context& c) {
    if (c.dirty || !c.presented) PresentNow(c);
}

// Moves input from the backend and the attached sources into the key buffer.
void Poll(Context& c, std::chrono::milliseconds wait);
// Poll without waiting, the backend called directly when it is the only source.
inline void PollWithoutWait(Context& c) {
    if (c.sources.empty()) {
        c.backend->PollInput(c.keys, std::chrono::milliseconds{0});
    } else {
        Poll(c, std::chrono::milliseconds{0});
    }
}
// Presents, then polls until a key word waits.
void WaitForKey(Context& c);
// Empties the buffer, writes "^C" and a line end, halts with 255.
[[noreturn]] void ActOnBreak(Context& c);

// Ends a run with a runtime error reported at `address` (a caller's return address).
[[noreturn]] void Fail(int code, const void* address);

// Removes the temporary files of files never closed.
void DiscardOpenFiles(Context& c);

}  // namespace platform::core
