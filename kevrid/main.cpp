/*
 * Runs the factorial calculator in a terminal and returns its exit code.
 */
#include "kevrid/kevrid.h"
#include "platform/start/terminal_program.h"

int main() { return platform::RunInTerminal(kevrid::Main); }
