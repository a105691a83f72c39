// Whole runs as the user starts them: talumo and kevrid in a pseudo-terminal
// with real terminal output, from the Enter of the last answer until the
// listing shows the result, against the bare arithmetic of the same steps in
// this process. Also the bytes sent to the terminal meanwhile, and for
// talumo 1^100000000 the cost per step beyond the arithmetic.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "bigcalc/digit_store.h"
#include "tests/e2e/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    const char* program;
    std::string typed;  // answers before the last one
    std::string last;   // the last answer, its Enter starts the run
    bool factorial;
    int32_t base, steps;
};

// The steps alone, as the run makes them.
double ArithmeticSeconds(const Run& run) {
    const auto start = Clock::now();
    bigcalc::ResetDigitStore();
    for (int32_t k = 1; k <= run.steps; ++k) bigcalc::Step(run.factorial ? k : run.base);
    benchmark::DoNotOptimize(bigcalc::DigitStore.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string LastListingRow(const Run& run) {
    if (run.base == 1) return "1";
    // The result's last digits: the final (partial) row of 80.
    bigcalc::ResetDigitStore();
    for (int32_t k = 1; k <= run.steps; ++k) bigcalc::Step(run.factorial ? k : run.base);
    std::string digits;
    for (int32_t j = bigcalc::DigitCount; j >= 1; --j)
        digits += static_cast<char>('0' + bigcalc::DigitStore[j]);
    return digits.substr((digits.size() - 1) / 80 * 80);
}

void WholeRun(benchmark::State& state, const Run& run) {
    const std::string lastRow = LastListingRow(run);
    const int listingRow = run.base == 1 ? 5 : 25;
    const auto dir = std::filesystem::temp_directory_path() / "bigcalc-run-bench";
    std::filesystem::create_directories(dir);
    double runSeconds = 0, arithmeticSeconds = 0, bytes = 0;
    for (auto _ : state) {
        e2e::PtyProcess p({.path = e2e::BinaryPath(run.program), .cwd = dir.string()});
        p.Send(run.typed);
        if (!p.WaitUntil(
                [&] { return p.Cursor().column > 16 && p.Cursor().row >= (run.factorial ? 3 : 4); },
                e2e::kDefaultWait)) {
            state.SkipWithError("no prompt");
            return;
        }
        const size_t before = p.BytesReceived();
        const auto start = Clock::now();
        p.Send(run.last + "\r");
        if (!p.WaitForRow(listingRow, lastRow, std::chrono::minutes(5))) {
            state.SkipWithError(("no listing: " + p.ScreenText()).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        runSeconds += seconds;
        bytes += static_cast<double>(p.BytesReceived() - before);
        p.Send("x");
        p.WaitExit(e2e::kDefaultWait);
        arithmeticSeconds += ArithmeticSeconds(run);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["arithmetic_ms"] = arithmeticSeconds / n * 1e3;
    state.counters["run_to_arithmetic"] = runSeconds / arithmeticSeconds;  // goal: at most 1.2
    state.counters["terminal_bytes"] = bytes / n;
    state.counters["ns_per_step_beyond"] = (runSeconds - arithmeticSeconds) / n / run.steps * 1e9;
    std::filesystem::remove_all(dir);
}

const Run kPower{"talumo", "2\r", "49813", false, 2, 49813};
const Run kFactorial{"kevrid", "", "4639", true, 0, 4639};
const Run kTinySteps{"talumo", "1\r", "100000000", false, 1, 100000000};

BENCHMARK_CAPTURE(WholeRun, talumo_2_49813, kPower)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, kevrid_4639, kFactorial)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// Goal: ns_per_step_beyond at most 50.
BENCHMARK_CAPTURE(WholeRun, talumo_1_100000000, kTinySteps)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
