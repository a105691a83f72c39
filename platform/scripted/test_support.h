// Test helpers: run a program (any callable) on a scripted backend.
#pragma once

#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/scripted/scripted_backend.h"

namespace platform::testing {

inline int RunScripted(ScriptedBackend& backend, std::function<void()> program,
                       const RunOptions& options = {}) {
    return RunProgram(backend.devices(), std::move(program), options);
}

// Rows from..to of the screen, one per line, trailing blanks cut.
inline std::string Rows(const console::Model& screen, int from, int to) {
    std::string text;
    for (int row = from; row <= to; ++row) text += screen.RowText(row) + "\n";
    return text;
}

}  // namespace platform::testing
