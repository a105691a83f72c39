// Runs a benchmark's loop inside a program with graphics entered on a scripted
// display, from the directory that holds the graphics platform's files.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <functional>
#include <utility>

#include "platform/bgi.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/scripted/scripted_display.h"
#include "tests/support/scripted_run.h"

namespace bench {

// body runs with graphics on and closegraph follows it; the benchmark is
// skipped when graphics cannot be entered. Returns the display, for checks.
inline platform::ScriptedDisplay RunWithGraphics(benchmark::State& state,
                                                 std::function<void()> body) {
    platform::ScriptedBackend backend;
    platform::ScriptedDisplay display;
    backend.SetDisplay(&display);
    if (chdir(DOSPROGS_BIN_DIR) != 0) {
        state.SkipWithError("no bin directory");
        return display;
    }
    platform::testing::RunScripted(backend, [&] {
        int driver = bgi::kVga, mode = bgi::kVgaHi;
        bgi::initgraph(driver, mode, "");
        if (!bgi::active()) {
            state.SkipWithError("graphics not entered (EGAVGA.BGI missing?)");
            return;
        }
        body();
        bgi::closegraph();
    });
    return display;
}

}  // namespace bench
