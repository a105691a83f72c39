// The one start-up of a program in its terminal (terminal_program.h), with a
// graphics display where `make_display` is given: made after the terminal and
// the speaker, so that it closes before them.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/display.h"

namespace platform {

int RunInTerminalWith(std::function<void()> program,
                      std::unique_ptr<Display> (*make_display)() = nullptr);

}  // namespace platform
