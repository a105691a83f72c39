// The start-up of a graphics program in its terminal: the console program's
// (terminal_program.cpp) with the SDL window as graphics display, in a library
// of its own, so that only a graphics program links the window and the graphics.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/graphics/display.h"
#include "platform/sdl/sdl_display.h"
#include "platform/start/terminal_program.h"
#include "platform/start/terminal_run.h"
#include "platform/term/tty_backend.h"

namespace platform {
namespace {

// Below the screen, which shows the graphics' own error: why there was no window.
void ReportNoWindow(const std::string& failure) {
    std::fprintf(stderr,
                 "%s: no window could open (%s): a window needs a running X11 or Wayland display, "
                 "named by DISPLAY or WAYLAND_DISPLAY\n",
                 program_invocation_short_name, failure.c_str());
}

// Opened by initgraph; closed, like the audio device, before the terminal is restored.
int RunWithWindow(Devices devices, std::function<void()> program) {
    std::unique_ptr<Display> window = graphics::MakeSdlDisplay();
    window->WakeOn(term::TtyBackend::WakeDescriptor(), term::TtyBackend::TakeWakeUps);
    devices.display = window.get();
    const int code = RunProgram(devices, std::move(program));
    if (!window->OpenFailure().empty()) ReportNoWindow(window->OpenFailure());
    return code;
}

}  // namespace

int RunInTerminalWithWindow(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), RunWithWindow);
}

}  // namespace platform
