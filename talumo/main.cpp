/*
 * Runs the power calculator in the terminal and exits with RunInTerminal's status.
 */
#include "platform/start/terminal_program.h"
#include "talumo/talumo.h"

int main() { return platform::RunInTerminal(talumo::Main); }
