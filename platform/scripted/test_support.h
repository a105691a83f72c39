// Test helpers: run a lambda as the program on a scripted backend.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"

namespace platform::testing {

inline std::function<void()>& ProgramBody() {
    static std::function<void()> body;
    return body;
}

inline int RunBody(Backend& backend, std::function<void()> body, const RunOptions& options = {}) {
    ProgramBody() = std::move(body);
    return RunProgram(
        backend, [] { ProgramBody()(); }, options);
}

// Rows from..to of the screen, one per line, trailing blanks cut.
inline std::string Rows(const console::Model& screen, int from, int to) {
    std::string text;
    for (int row = from; row <= to; ++row) text += screen.RowText(row) + "\n";
    return text;
}

}  // namespace platform::testing
