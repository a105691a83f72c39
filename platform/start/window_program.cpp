// RunInTerminalWithWindow in a unit of its own, so that only a graphics
// program links the SDL window.
#include "platform/sdl/sdl_display.h"
#include "platform/start/terminal_program.h"
#include "platform/start/terminal_run.h"

namespace platform {

int RunInTerminalWithWindow(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), graphics::MakeSdlDisplay);
}

}  // namespace platform
