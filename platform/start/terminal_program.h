// The start-up of a program in the terminal it is started from: the terminal
// as console and keyboard, SDL audio as speaker (the terminal's bell where
// there is no sound device), the system clock; for a graphics program also
// the SDL window as graphics display. Each says so in one line and returns
// non-zero when there is no terminal or one that cannot place its cursor, and
// restores the terminal on every way out. Built for the web page, the same
// calls run the program in the page (page_program.cpp).
#pragma once

#include <functional>

namespace platform {

int RunInTerminal(std::function<void()> program);
int RunInTerminalWithWindow(std::function<void()> program);

}  // namespace platform
