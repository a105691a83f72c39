/*
 * Runs the vortell dialogue in the terminal; RunInTerminal's result is the exit status.
 */
#include "platform/start/terminal_program.h"
#include "vortell/vortell.h"

int main() { return platform::RunInTerminal(vortell::Main); }
