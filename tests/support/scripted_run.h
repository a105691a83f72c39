// Test helpers: run a program (any callable) on a scripted backend.
#pragma once

#include <functional>
#include <string>

#include "platform/core/backend.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/screen.h"

namespace platform::testing {

inline int RunScripted(ScriptedBackend& backend, std::function<void()> program,
                       const RunOptions& options = {}) {
    return RunProgram(backend.devices(), std::move(program), options);
}

using screen::Rows;

}  // namespace platform::testing
