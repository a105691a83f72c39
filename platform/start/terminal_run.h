// The one start-up of a program in its terminal (terminal_program.h): `run`
// runs the program on the terminal's devices and returns its exit code. A
// graphics program's start-up adds its display there, made after the terminal
// and the speaker and closed before them (window_program.cpp).
#pragma once

#include <functional>

#include "platform/core/backend.h"

namespace platform {

using RunOnDevices = int (*)(Devices devices, std::function<void()> program);

int RunInTerminalWith(std::function<void()> program, RunOnDevices run);

}  // namespace platform
