#include "platform/runtime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/context.h"
#include "platform/daytime.h"
#include "platform/heap.h"
#include "platform/scripted/scripted_backend.h"

namespace platform::core {
namespace {

// Stands in outside any run, so that a stray call has somewhere to go.
class IdleBackend : public Backend {
public:
    void Present(const console::Model&) override {}
    void PollInput(KeyBuffer&, std::chrono::milliseconds) override {}
    void Tone(int) override {}
    void Delay(int) override {}
    daytime::TimeOfDay Now() override { return daytime::FromSystemClock(); }
    void WriteStandardOutput(std::string_view text) override {
        (void)!::write(STDOUT_FILENO, text.data(), text.size());
    }
};

IdleBackend g_idle_backend;
Context g_idle_context(g_idle_backend, 0x07, heap::kDefaultArenaSize);

}  // namespace

Context* g_context = &g_idle_context;

void PresentNow(Context& c) {
    c.dirty = false;
    c.presented = true;
    c.last_present_ns = CoarseNowNs();
    if (!c.console_closed) c.backend->Present(c.model);
}

void Poll(Context& c, std::chrono::milliseconds wait) {
    if (c.sources.empty()) {
        c.backend->PollInput(c.keys, wait);
        return;
    }
    c.backend->PollInput(c.keys, std::chrono::milliseconds{0});
    for (size_t i = 0; i + 1 < c.sources.size(); ++i) {
        c.sources[i]->PollInput(c.keys, std::chrono::milliseconds{0});
    }
    c.sources.back()->PollInput(c.keys, c.keys.Empty() ? wait : std::chrono::milliseconds{0});
}

void WaitForKey(Context& c) {
    PresentIfDirty(c);
    while (c.keys.Empty()) Poll(c, kBlockingWait);
    c.output_since_poll = false;
}

void ActOnBreak(Context& c) {
    c.keys.Clear();
    c.keys.ClearBreak();
    c.pending_scan = -1;
    c.model.Put('^');
    c.model.Put('C');
    c.model.Put(13);
    c.model.Put(10);
    c.dirty = true;
    runtime::halt(255);
}

void Fail(int code, const void* address) {
    Context& c = Ctx();
    PresentIfDirty(c);
    // The offset of the failing call within its module, as two 16-bit groups.
    uintptr_t offset = reinterpret_cast<uintptr_t>(address);
    Dl_info info;
    if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    char line[64];
    int n = std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\n", code % 1000,
                          static_cast<unsigned>(offset >> 16 & 0xFFFF),
                          static_cast<unsigned>(offset & 0xFFFF));
    c.console_closed = true;
    c.backend->WriteStandardOutput(std::string_view(line, static_cast<size_t>(n)));
    runtime::halt(code);
}

}  // namespace platform::core

namespace runtime {

void halt(int code) { throw Halt{code}; }

__attribute__((noinline)) void runtime_error(int code) {
    platform::core::Fail(code, __builtin_return_address(0));
}

void runtime_error_at(int code, const void* address) { platform::core::Fail(code, address); }

}  // namespace runtime

namespace platform {

void EndScriptedRun() { throw core::ScriptExhausted{}; }

void AttachInputSource(InputSource* source) {
    if (source != nullptr) core::Ctx().sources.push_back(source);
}

void DetachInputSource(InputSource* source) {
    auto& sources = core::Ctx().sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

Backend* CurrentBackend() {
    return core::g_context == &core::g_idle_context ? nullptr : core::g_context->backend;
}

void NoteOutput() { core::Ctx().output_since_poll = true; }

namespace {
uint64_t g_run_number = 0;
}  // namespace

uint64_t RunNumber() { return g_run_number; }

int RunProgram(Backend& backend, ProgramMain program, const RunOptions& options) {
    ++g_run_number;
    core::Context context(backend, static_cast<uint8_t>(backend.InitialAttribute() & 0x7F),
                          options.heap_size);
    core::Context* previous = core::g_context;
    core::g_context = &context;
    struct Restore {
        core::Context& context;
        core::Context* previous;
        ~Restore() {
            core::DiscardOpenFiles(context);
            core::g_context = previous;
        }
    } restore{context, previous};

    int code = 0;
    try {
        program();
    } catch (const runtime::Halt& halt) {
        code = halt.code;
    } catch (const core::ScriptExhausted&) {
        code = kScriptExhausted;
    }
    core::DiscardOpenFiles(context);
    core::PresentIfDirty(context);
    return code;
}

}  // namespace platform
