// The one start-up of a program in its terminal (terminal_program.h; in the
// web build, the page's): `run` runs the program on the terminal's devices and
// returns its exit code. A graphics program's start-up adds its display there,
// made after the terminal and the speaker and closed before them
// (window_program.cpp, page_window_program.cpp).
#pragma once

#include <functional>
#include <utility>

#include "platform/core/backend.h"

namespace platform {

using RunOnDevices = int (*)(Devices devices, std::function<void()> program);

int RunInTerminalWith(std::function<void()> program, RunOnDevices run);

// A console program's run: on the devices as they are.
inline int RunOnConsole(Devices devices, std::function<void()> program) {
    return RunProgram(devices, std::move(program));
}

}  // namespace platform
