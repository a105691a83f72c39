#include "platform/start/terminal_program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/graphics/display.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/term/system_clock.h"
#include "platform/term/tty_backend.h"

namespace platform {
namespace {

int Run(std::function<void()> program, bool with_window) {
    std::string error;
    std::unique_ptr<term::TtyBackend> tty = term::TtyBackend::OpenControllingTerminal(error);
    if (!tty) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        return 1;
    }
    sdl::Speaker speaker([&tty] { tty->Bell(); });
    term::SystemClock clock;
    // Opened by initgraph; closed, like the audio device, before the terminal is restored.
    std::unique_ptr<Display> window = with_window ? graphics::MakeSdlDisplay() : nullptr;
    return RunProgram(Devices{*tty, speaker, clock, window.get()}, std::move(program));
}

}  // namespace

int RunInTerminal(std::function<void()> program) { return Run(std::move(program), false); }

int RunInTerminalWithWindow(std::function<void()> program) { return Run(std::move(program), true); }

}  // namespace platform
