/*
 * Gives each program run a context of its own and turns its end into an exit code. RunProgram
 * installs the context, calls the program and catches the Halt that halt throws; a break or
 * runtime error reports first, then takes the same way out. Because the exit is an exception,
 * destructors in the program's frames run on the way. Everything else reaches the current run
 * through the context pointer, so runs can nest.
 */
#include "platform/runtime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/context.h"
#include "platform/daytime.h"
#include "platform/heap.h"
#include "platform/keyboard.h"

namespace platform::core {
namespace {

// Stands in outside any run, so that a stray call has somewhere to go.
class IdleDevices : public ConsoleIo, public ToneOutput, public Clock {
public:
    void Present(const console::Model&) override {}
    void PollInput(KeyBuffer&, std::chrono::milliseconds) override {}
    void WriteStandardOutput(std::string_view text) override {
        (void)!::write(STDOUT_FILENO, text.data(), text.size());
    }
    void Tone(int) override {}
    void Delay(int) override {}
    daytime::TimeOfDay Now() override { return daytime::FromSystemClock(); }
    std::chrono::nanoseconds MonotonicNow() override { return {}; }
};

IdleDevices g_idle_devices;
Context g_idle_context(Devices{g_idle_devices, g_idle_devices, g_idle_devices},
                       heap::kDefaultArenaSize);
int g_run_state_slots = 0;

}  // namespace

Context* g_context = &g_idle_context;

}  // namespace platform::core

// Defined after g_idle_context in this file, so the pacer it points into is already constructed at
// start-up.
platform::core::QuickPoll* keyboard::internal::g_quick_poll =
    &platform::core::g_context->pacer.quick();

namespace platform::core {

// Needs at least one attached source. Only the last may wait, and only if no key is queued by
// then: with three sources, two are asked with 0 ms and the third gets the wait, so none delays
// another's keys.
void PollSources(Context& c, std::chrono::milliseconds wait) {
    if (c.pacer.AsksConsole(std::chrono::milliseconds{0})) {
        c.devices.console.PollInput(c.keys, std::chrono::milliseconds{0});
        c.pacer.Asked();
    }
    for (size_t i = 0; i + 1 < c.sources.size(); ++i) {
        c.sources[i]->PollInput(c.keys, std::chrono::milliseconds{0});
    }
    c.sources.back()->PollInput(c.keys, c.keys.Empty() ? wait : std::chrono::milliseconds{0});
}

void Bell(Context& c) {
    c.pacer.BeforeWait();
    c.devices.tone.Tone(800);
    c.devices.clock.Delay(50);
    c.devices.tone.Tone(0);
}

// A poll may come back without a key, so the pacer is told and asked for a new wait each round.
void WaitForKey(Context& c) {
    while (c.keys.Empty()) {
        c.pacer.BeforeWait();
        Poll(c, c.pacer.KeyWait());
    }
    c.pacer.WaitEnded();
}

int NewRunStateSlot() { return g_run_state_slots++; }

std::unique_ptr<RunStateBase>& RunStateSlot(int slot) {
    auto& states = Ctx().states;
    // Slot numbers are process-wide but the table belongs to the run, so slot 3 in an empty table
    // grows it to four entries, the new ones null.
    if (static_cast<size_t>(slot) >= states.size()) states.resize(static_cast<size_t>(slot) + 1);
    return states[static_cast<size_t>(slot)];
}

// Drops typed-ahead keys and the break itself before echoing ^C; halt throws, so this does not
// return.
void ActOnBreak(Context& c) {
    c.keys.Clear();
    c.keys.ClearBreak();
    c.pending_scan = -1;
    c.model.Put('^');
    c.model.Put('C');
    c.model.Put(13);
    c.model.Put(10);
    c.pacer.Changed();
    runtime::halt(255);
}

void Fail(int code, const void* address) {
    Context& c = Ctx();
    c.pacer.BeforeWait();
    // The offset of the failing call within its module, as two 16-bit groups.
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    Dl_info info;
    if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
        // Subtracting the load base makes the address independent of where the module was loaded;
        // if the lookup fails, the absolute address is used.
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    char line[64];
    // An offset of 0x12345 prints as 0001:2345.
    int n = std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", code % 1000,
                          static_cast<unsigned>(offset >> 16 & 0xFFFF),
                          static_cast<unsigned>(offset & 0xFFFF));
    c.pacer.Close();
    c.devices.console.WriteStandardOutput(std::string_view(line, static_cast<size_t>(n)));
    runtime::halt(code);
}

}  // namespace platform::core

namespace runtime {

void halt(int code) { throw Halt{code}; }

__attribute__((noinline)) void runtime_error(int code) {
    platform::core::Fail(code, PLATFORM_CALLER_ADDRESS());
}

}  // namespace runtime

namespace platform {

const Devices& RunDevices() { return core::Ctx().devices; }
core::Pacer& RunPacer() { return core::Ctx().pacer; }

void AttachInputSource(InputSource* source) {
    if (source == nullptr) return;
    core::Ctx().sources.push_back(source);
    // Quick answers hold only while the console is the sole source, so the next poll must reach
    // the core.
    core::Ctx().pacer.Disarm();
}

void DetachInputSource(InputSource* source) {
    auto& sources = core::Ctx().sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

int RunProgram(const Devices& devices, std::function<void()> program, const RunOptions& options) {
    // On the heap: on the stack, the flags every write sets could lie 4 KiB
    // from the return addresses of the calls that set them, which the
    // processor takes for a dependence, slowing each write by half.
    auto owned = std::make_unique<core::Context>(devices, options.heap_size);
    core::Context& context = *owned;
    core::Context* previous = core::g_context;
    core::g_context = &context;
    keyboard::internal::g_quick_poll = &context.pacer.quick();
    // Declared after owned, so it is destroyed first, while the context still exists, and also
    // when an exception other than Halt leaves the program.
    struct Restore {
        core::Context& context;
        core::Context* previous;
        ~Restore() {
            core::DiscardOpenFiles(context);
            core::g_context = previous;
            keyboard::internal::g_quick_poll = &previous->pacer.quick();
        }
    } restore{context, previous};

    int code = 0;
    try {
        program();
    } catch (const runtime::Halt& halt) {
        code = halt.code;
    }
    context.pacer.BeforeWait();
    return code;
}

}  // namespace platform
