// The programs' command line: --help and --version are answered on standard
// output before anything starts; --pause asks for a wait for a key after the
// program's last screen (for a terminal that closes when the program ends, as
// one opened by a desktop menu does); every other argument is ignored.
#pragma once

namespace platform {

// True when the command line was answered: the program then ends at once with
// `exit_code`: 0, or 1 when the answer could not be written.
bool AnswerCommandLine(int& exit_code);

// True when --pause was given.
bool PauseAtEnd();

}  // namespace platform
