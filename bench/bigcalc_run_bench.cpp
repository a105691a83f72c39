// Whole runs as the user makes them: talumo and kevrid in an 80x25
// pseudo-terminal, each timed from exec to exit and alternating with its peers,
// timed the same way: a Python loop that makes the same product (Debian's own
// interpreter, the decimal printed to a terminal of its own) and the C loop of
// GMP's mpz_mul_ui with the exact digit count after every step (a plain
// process). Also the time from the Enter of the last answer until the listing,
// the bare arithmetic of the same steps in this process, the bytes sent to the
// terminal, and for talumo 1^100000000 the cost per step beyond the arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/whole_run.h"
#include "bigcalc/digit_store.h"
#include "bigcalc/product.h"
#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_directory.h"

namespace {

using bench::Clock;

// Debian's python3, not a version manager's shim on PATH.
constexpr const char* kPython = "/usr/bin/python3";

struct Run {
    const char* program;
    std::string typed;  // answers before the last one
    std::string last;   // the last answer, its Enter starts the run
    bool factorial;
    int32_t base, steps;
    std::string pythonLoop;  // the Python loop that makes x; empty: no peers
};

void Steps(const Run& run) {
    bigcalc::StartProduct();
    for (int32_t k = 1; k <= run.steps; ++k) bigcalc::ProductStep(run.factorial ? k : run.base);
    bigcalc::StoreProductDigits();
}

// The steps alone, as the run makes them.
double ArithmeticSeconds(const Run& run) {
    const auto start = Clock::now();
    Steps(run);
    benchmark::DoNotOptimize(bigcalc::DigitStore.data());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The result's last digits: its final (partial) row of 80.
std::string LastRow(const Run& run) {
    Steps(run);
    std::string digits;
    for (int32_t j = bigcalc::DigitCount; j >= 1; --j)
        digits += static_cast<char>('0' + bigcalc::DigitStore[j]);
    return digits.substr((digits.size() - 1) / 80 * 80);
}

// A whole run as a user makes it, timed from the fork until the program has
// been reaped: each answer typed once its prompt shows, the listing awaited
// until it shows the last row, a key, the end. Also the seconds from the Enter
// of the last answer until the listing, and the bytes sent to the terminal in
// that time. A negative value with the reason in `error` when it fails.
struct ProgramRun {
    double seconds = -1, listingSeconds = -1, cpuSeconds = 0;  // CPU: until the listing
    size_t bytes = 0;
};
ProgramRun ProgramSeconds(const Run& run, const std::string& dir, const std::string& lastRow,
                          std::string& error) {
    ProgramRun result;
    const auto start = Clock::now();
    e2e::PtyProcess p({.path = e2e::BinaryPath(run.program), .cwd = dir});
    const auto prompted = [&](int row) {
        return p.WaitUntil([&] { return p.Cursor().row == row && p.Cursor().column > 16; },
                           e2e::kDefaultWait);
    };
    int row = 3;
    if (!run.typed.empty()) {
        if (!prompted(row++)) {
            error = "no prompt: " + p.ScreenText();
            return result;
        }
        p.Send(run.typed);
    }
    if (!prompted(row)) {
        error = "no prompt: " + p.ScreenText();
        return result;
    }
    const size_t before = p.BytesReceived();
    const auto enter = Clock::now();
    p.Send(run.last + "\r");
    if (!p.WaitForRow(run.base == 1 ? 5 : 25, lastRow, std::chrono::minutes(5))) {
        error = "no listing: " + p.ScreenText();
        return result;
    }
    result.listingSeconds = bench::SecondsSince(enter);
    result.cpuSeconds = bench::CpuSeconds(p.pid());
    result.bytes = p.BytesReceived() - before;
    p.Send("x");
    if (p.WaitExit(e2e::kDefaultWait) != 0) {
        error = "no exit: " + p.ScreenText();
        return result;
    }
    result.seconds = bench::SecondsSince(start);
    return result;
}

// Seconds from the fork of the interpreter until it has been reaped, the
// number printed in its own pseudo-terminal, or a negative value.
double PythonSeconds(const Run& run, const std::string& lastRow, std::string& error) {
    const std::string script =
        "import sys\nsys.set_int_max_str_digits(0)\nx = 1\n" + run.pythonLoop + "\nprint(x)\n";
    const auto start = Clock::now();
    e2e::PtyProcess p({.path = kPython, .args = {"-c", script}});
    if (p.WaitExit(std::chrono::minutes(1)) != 0 || p.RowText(24) != lastRow) {
        error = "no number from python3: " + p.ScreenText();
        return -1;
    }
    return bench::SecondsSince(start);
}

// Seconds from the fork of the C loop until it has been reaped, or a negative
// value; its CPU seconds in `cpuSeconds`.
double CLoopSeconds(const Run& run, const std::string& lastRow, double& cpuSeconds,
                    std::string& error) {
    e2e::Options loop{.path = e2e::BinaryPath("gmp_product_loop")};
    if (run.factorial) {
        loop.args = {"factorial", std::to_string(run.steps)};
    } else {
        loop.args = {"power", std::to_string(run.base), std::to_string(run.steps)};
    }
    const e2e::DetachedRun c = e2e::RunWithoutTerminal(loop, std::chrono::minutes{2});
    if (c.exit_code != 0 || !c.standard_output.ends_with(lastRow + "\n")) {
        error = "no number from the C loop";
        return -1;
    }
    cpuSeconds = c.cpu_seconds;
    return c.seconds;
}

void WholeRun(benchmark::State& state, const Run& run) {
    const bool withPeers = !run.pythonLoop.empty();
    if (withPeers && !std::filesystem::exists(kPython)) {
        state.SkipWithError("no /usr/bin/python3 (apt-get install python3)");
        return;
    }
    const std::string lastRow = LastRow(run);
    const test_support::ScratchDirectory dir;
    std::vector<double> program, listing, python, c, arithmetic, programCpu, cCpu;
    double bytes = 0;
    for (auto _ : state) {
        std::string error;
        const ProgramRun one = ProgramSeconds(run, dir.path().string(), lastRow, error);
        const double pythonSeconds = withPeers ? PythonSeconds(run, lastRow, error) : 0;
        double cCpuSeconds = 0;
        const double cSeconds = withPeers ? CLoopSeconds(run, lastRow, cCpuSeconds, error) : 0;
        if (one.seconds < 0 || pythonSeconds < 0 || cSeconds < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(one.seconds);
        program.push_back(one.seconds);
        listing.push_back(one.listingSeconds);
        python.push_back(pythonSeconds);
        c.push_back(cSeconds);
        programCpu.push_back(one.cpuSeconds);
        cCpu.push_back(cCpuSeconds);
        bytes += static_cast<double>(one.bytes);
        arithmetic.push_back(ArithmeticSeconds(run));
    }
    const double median = bench::Median(program);
    bench::ReportMs(state, "run", program);
    bench::ReportMs(state, "listing", listing);
    state.counters["arithmetic_ms"] = bench::Median(arithmetic) * 1e3;
    state.counters["terminal_bytes"] = bytes / static_cast<double>(program.size());
    if (withPeers) {
        bench::ReportMs(state, "python", python);
        bench::ReportMs(state, "c", c);
        state.counters["run_to_python"] = median / bench::Median(python);
        state.counters["run_to_c"] = median / bench::Median(c);  // goal: at most 1.15
        // On a busy machine: the program's CPU until the listing against the C loop's.
        state.counters["run_cpu_ms"] = bench::Median(programCpu) * 1e3;
        state.counters["c_cpu_ms"] = bench::Median(cCpu) * 1e3;
    } else {
        // The listing against the arithmetic measured right after it. Goal: at most 3.
        std::vector<double> beyond;
        for (size_t i = 0; i < listing.size(); ++i)
            beyond.push_back((listing[i] - arithmetic[i]) / run.steps * 1e9);
        state.counters["ns_per_step_beyond"] = bench::Median(beyond);
        state.counters["beyond_min_ns"] = *std::min_element(beyond.begin(), beyond.end());
        state.counters["beyond_max_ns"] = *std::max_element(beyond.begin(), beyond.end());
    }
}

const Run kPower{"talumo", "2\r", "49813", false, 2, 49813, "for _ in range(49813): x *= 2"};
const Run kFactorial{"kevrid", "", "4639", true, 0, 4639, "for k in range(1, 4640): x *= k"};
const Run kTinySteps{"talumo", "1\r", "100000000", false, 1, 100000000, ""};

BENCHMARK_CAPTURE(WholeRun, talumo_2_49813, kPower)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, kevrid_4639, kFactorial)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRun, talumo_1_100000000, kTinySteps)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
