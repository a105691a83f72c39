/*
 * Keeps the program's arguments before main() runs and answers questions about them later.
 * KeepArguments stores them in g_argc and g_argv during start-up, and both functions below read
 * them there, so no caller has to pass them on. RunInTerminalWith calls AnswerCommandLine before
 * it opens the terminal and PauseAtEnd once the program has returned.
 */
#include "platform/start/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// glibc gives the functions of .init_array the program's arguments, so the
// programs' main() takes none.
int g_argc = 0;
// Points at the process's own array, not a copy. Both variables are constant-initialised, so no
// later initialiser resets what KeepArguments stored.
char** g_argv = nullptr;
void KeepArguments(int argc, char** argv, char**) {
    g_argc = argc;
    g_argv = argv;
}
// The section holds pointers to call, hence a pointer and not the function itself. Nothing refers
// to it by name: without `used` the compiler could drop it, g_argc would stay 0 and every option
// would be ignored.
[[gnu::section(".init_array"), gnu::used]] void (*const kKeepArguments)(int, char**,
                                                                        char**) = KeepArguments;

struct Usage {
    const char* name;
    const char* text;
};

constexpr Usage kUsages[] = {
    {"talumo",
     "talumo raises a whole number to a whole power exactly (up to 15000 digits):\n"
     "it asks for the base and the exponent, shows the progress, lists the digits\n"
     "and writes them to TALUMO.TXT in the current directory. A key interrupts the\n"
     "calculation, and then no file is written.\n"},
    {"kevrid",
     "kevrid computes the factorial of a whole number exactly (up to 4639!): it\n"
     "asks for the argument, shows the progress, lists the digits and writes them\n"
     "to KEVRID.TXT in the current directory. A key interrupts the calculation, and\n"
     "then no file is written.\n"},
    {"vortell",
     "vortell reads a password of up to 20 characters without showing it and shows\n"
     "it beside its one-way code. Esc abandons the entry. It writes no file.\n"},
    {"stackdemo",
     "stackdemo shows a stack of coloured windows in a 640x480 window: the pointer\n"
     "names the window under it, a click raises a square to the top, and a key ends\n"
     "the demonstration with a heap report in the terminal. Without a window system\n"
     "it draws in the terminal when that shows sixel images (xterm -ti vt340, foot,\n"
     "mlterm, WezTerm, Konsole); STACKDEMO_GRAPHICS=terminal or =window chooses.\n"
     "It reads its graphics files EGAVGA.BGI and LITT.CHR from the current\n"
     "directory (the installed command from its own) and writes no file.\n"},
};

}  // namespace

bool AnswerCommandLine(int& exit_code) {
    const char* name = program_invocation_short_name;
    // Starts past the program's name. The first option answered wins: "--pause --help" skips
    // --pause and prints the help, "--version --help" prints the version alone.
    for (int i = 1; i < g_argc && g_argv != nullptr; ++i) {
        const std::string_view argument = g_argv[i];
        if (argument == "--version") {
            std::printf("%s (dosprogs) %s\n", name, DOSPROGS_VERSION);
        } else if (argument == "--help") {
            std::printf("Usage: %s [--help | --version | --pause]\n\n", name);
            // A name not in the table, as after renaming the executable, gets just the general
            // text.
            for (const Usage& usage : kUsages)
                if (std::strcmp(usage.name, name) == 0) std::fputs(usage.text, stdout);
            std::printf(
                "\nIt runs in the terminal it is started from, which must be at least 80\n"
                "columns by 25 rows. With --pause it waits for a key after its last screen,\n"
                "so that a terminal opened for it (from a menu) shows that screen until then;\n"
                "other arguments are ignored. More in: man 6 %s\n",
                name);
        } else {
            continue;
        }
        // Output is buffered, so a failed write may show only at this flush.
        exit_code = std::fflush(stdout) == 0 ? 0 : 1;
        return true;
    }
    return false;
}

bool PauseAtEnd() {
    // Found at any position, among ignored arguments too.
    for (int i = 1; i < g_argc && g_argv != nullptr; ++i)
        if (std::string_view(g_argv[i]) == "--pause") return true;
    return false;
}

}  // namespace platform
