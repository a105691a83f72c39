// The program-wide state behind the services: one per RunProgram, plus a
// stand-in used outside any run. Internal to the core.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pacer.h"
#include "platform/core/run_state.h"
#include "platform/files.h"
#include "platform/model/console_model.h"
#include "platform/model/heap_arena.h"
#include "platform/model/key_buffer.h"

// Where a runtime error is reported: the return address of the function that
// uses it. WebAssembly has no code addresses to read; there it is 0000:0000.
#ifdef __EMSCRIPTEN__
#define PLATFORM_CALLER_ADDRESS() static_cast<const void*>(nullptr)
#else
#define PLATFORM_CALLER_ADDRESS() __builtin_return_address(0)
#endif

namespace platform::core {

struct OpenFile {
    files::TextFile* file;
    int fd;
    std::string temp_name;
};

struct Context {
    Context(const Devices& devices, int32_t heap_size)
        : devices(devices),
          model(static_cast<uint8_t>(devices.console.InitialAttribute() & 0x7F)),
          pacer(model, devices.console, devices.clock),
          arena(heap_size),
          input_arrival(devices.console.InputArrival()) {}

    Devices devices;
    console::Model model;
    Pacer pacer;
    KeyBuffer keys;
    heap::Arena arena;
    std::vector<InputSource*> sources;
    std::vector<OpenFile> open_files;
    int pending_scan = -1;                       // second code of an extended key taken by readkey
    const volatile sig_atomic_t* input_arrival;  // the console's, or null
    std::vector<std::unique_ptr<RunStateBase>> states;  // the services' own, by slot
};

extern Context* g_context;
inline Context& Ctx() { return *g_context; }

void PollSources(Context& c, std::chrono::milliseconds wait);
// A short beep: a bell code written, or keystrokes that found the buffer full.
void Bell(Context& c);
// Moves input from the console and the attached sources into the key buffer.
inline void Poll(Context& c, std::chrono::milliseconds wait) {
    c.pacer.Disarm();
    if (c.sources.empty()) {
        c.devices.console.PollInput(c.keys, wait);
        c.pacer.Asked();
    } else {
        PollSources(c, wait);
    }
    if (c.devices.console.TakeScreenLost()) c.pacer.Changed();
    if (c.keys.TakeDropped() > 0) Bell(c);
}
// Whether the console alone is polled and it signals arrivals.
inline bool SignalledInput(const Context& c) {
    return c.input_arrival != nullptr && c.sources.empty();
}
// Whether a poll that may wait `wait` asks for input at all: every attached
// source is asked, the console at the pacer's rule.
inline bool PollAsks(const Context& c, std::chrono::milliseconds wait) {
    return !c.sources.empty() || c.pacer.AsksConsole(wait);
}
// Presents, then polls until a key word waits.
void WaitForKey(Context& c);
// Before a key word is taken: waits for one when none waits, else looks for
// input without waiting, so that a break behind the waiting keys is marked.
inline void AwaitKey(Context& c) {
    if (c.keys.Empty()) {
        WaitForKey(c);
    } else if (PollAsks(c, std::chrono::milliseconds{0})) {
        Poll(c, std::chrono::milliseconds{0});
    }
}
// Empties the buffer, writes "^C" and a line end, halts with 255.
[[noreturn]] void ActOnBreak(Context& c);

// Ends a run with a runtime error reported at `address` (a caller's return address).
[[noreturn]] void Fail(int code, const void* address);

// Removes the temporary files of files never closed.
void DiscardOpenFiles(Context& c);

}  // namespace platform::core
