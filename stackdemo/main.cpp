/*
 * Hands stackdemo::Main to the platform's runner, whose result becomes the exit status.
 */
#include "platform/start/terminal_program.h"
#include "stackdemo/stackdemo.h"

int main() { return platform::RunInTerminalWithWindow(stackdemo::Main); }
