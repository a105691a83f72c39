// Program start, halt and the runtime error report.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class Backend;
}

namespace runtime {

// Ends the program at once with that exit code, writing nothing. Unwinds to
// the program runner; never returns.
[[noreturn]] void halt(int code);

// Closes the console and writes "Runtime error NNN at SSSS:OOOO." and a line
// end to standard output, then halts with that code. The address is the
// offset of the failing call within the program.
[[noreturn]] void runtime_error(int code);
[[noreturn]] void runtime_error_at(int code, const void* address);

// Thrown by halt; caught by the program runner only.
struct Halt {
    int code;
};

}  // namespace runtime

namespace platform {

using ProgramMain = void (*)();

struct RunOptions {
    int32_t heap_size = 512 * 1024;
};

// Runs one program on a backend: fresh console (80x25, whole-screen window,
// attribute from the backend, blink cleared), empty keyboard, fresh heap, break
// handling on. Returns the exit code. Presents the final screen.
int RunProgram(Backend& backend, ProgramMain program, const RunOptions& options = {});

// Counts the runs started in this process (0 before the first): services with
// state of their own start afresh when it changes.
uint64_t RunNumber();

// The real thing: the controlling terminal as console and keyboard, SDL audio
// as speaker. Says so in one line and returns non-zero when there is no
// terminal or it is smaller than 80x25. Restores the terminal on every way out.
int RunInTerminal(ProgramMain program);

}  // namespace platform
