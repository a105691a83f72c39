#include "platform/start/terminal_program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/system_clock.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/start/command_line.h"
#include "platform/start/terminal_run.h"
#include "platform/term/tty_backend.h"

namespace platform {
namespace {

// After the program's last screen, at the cursor as a shell's prompt would
// be: a line saying so, then a wait for a key typed after it (or the break),
// or for the terminal's end. The program's exit code stays.
void PauseUntilKey(term::TtyBackend& tty) {
    KeyBuffer keys;
    tty.PollInput(keys, std::chrono::milliseconds{0});
    keys.Clear();
    tty.WriteToTerminal("Press a key to close.");
    try {
        while (keys.Empty()) tty.PollInput(keys, std::chrono::minutes{1});
    } catch (const runtime::Halt&) {
        return;  // hung up, the hang-up ignored: nobody to read the line
    }
    tty.WriteToTerminal("\r\n");
}

}  // namespace

int RunInTerminalWith(std::function<void()> program, RunOnDevices run) {
    if (int code; AnswerCommandLine(code)) return code;
    std::string error;
    SystemClock clock;
    term::TtyBackend::SetEndingSignalCleanup(files::remove_unfinished_after_signal);
    std::unique_ptr<term::TtyBackend> tty = term::TtyBackend::OpenControllingTerminal(clock, error);
    if (!tty) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.c_str());
        return 1;
    }
    sdl::Speaker speaker(clock, [&tty] { tty->Bell(); });
    const int code = run(Devices{*tty, speaker, clock}, std::move(program));
    if (PauseAtEnd()) PauseUntilKey(*tty);
    return code;
}

int RunInTerminal(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), RunOnConsole);
}

}  // namespace platform
