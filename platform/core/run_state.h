// What services outside the core (graphics, the mouse driver) reach of the
// running program: its devices, its pacer, its input sources, and state of
// their own that starts afresh with every run.
#pragma once

#include <memory>

#include "platform/core/backend.h"
#include "platform/core/pacer.h"

namespace platform {

// The running program's devices (a stand-in set outside any run).
const Devices& RunDevices();
// The running program's pacer: graphics output tells it that the program works.
core::Pacer& RunPacer();

// Input sources polled with the console while attached (see InputSource).
void AttachInputSource(InputSource* source);
void DetachInputSource(InputSource* source);

namespace core {
class RunStateBase {
public:
    virtual ~RunStateBase() = default;
};
template <class T>
struct RunStateOf final : RunStateBase {
    T value{};
};
int NewRunStateSlot();
std::unique_ptr<RunStateBase>& RunStateSlot(int slot);
}  // namespace core

// A service's program-wide state: one T per run, made at its first use in the
// run and dropped with the run's console, keyboard and heap.
template <class T>
T& ThisRun() {
    static const int slot = core::NewRunStateSlot();
    std::unique_ptr<core::RunStateBase>& held = core::RunStateSlot(slot);
    if (!held) held = std::make_unique<core::RunStateOf<T>>();
    return static_cast<core::RunStateOf<T>*>(held.get())->value;
}

}  // namespace platform
