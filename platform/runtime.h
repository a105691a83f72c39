// Halt and the runtime error report.
#pragma once

#include <cstdint>
#include <string_view>

namespace runtime {

// Ends the program at once with that exit code, writing nothing. Unwinds to
// the program runner; never returns.
[[noreturn]] void halt(int code);

// Closes the console and writes "Runtime error NNN at SSSS:OOOO." and a line
// end to standard output, then halts with that code. The address is the
// offset of the failing call within the program.
[[noreturn]] void runtime_error(int code);

// Thrown by halt; caught by the program runner only.
struct Halt {
    int code;
};

}  // namespace runtime
