// Whole runs as the user starts them: talumo and kevrid in a pseudo-terminal
// with real terminal output, from the Enter of the last answer until the
// listing shows the result, each alternating with its peer: a Python loop that
// makes the same products (Debian's own interpreter, started for each run, the
// decimal printed to the same terminal). Also the bare arithmetic of the same
// steps in this process, the bytes sent to the terminal, and for talumo
// 1^100000000 the cost per step beyond the arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bigcalc/digit_store.h"
#include "bigcalc/product.h"
#include "tests/e2e/pty_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Debian's python3, not a version manager's shim on PATH.
constexpr const char* kPython = "/usr/bin/python3";

struct Run {
    const char* program;
    std::string typed;  // answers before the last one
    std::string last;   // the last answer, its Enter starts the run
    bool factorial;
    int32_t base, steps;
    std::string peerLoop;  // the Python loop that makes x, empty for none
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

// Seconds from the Enter of the last answer until the listing shows the last
// row, or a negative value with the reason in `error`.
double ProgramSeconds(const Run& run, const std::string& dir, const std::string& lastRow,
                      size_t& bytes, std::string& error) {
    e2e::PtyProcess p({.path = e2e::BinaryPath(run.program), .cwd = dir});
    p.Send(run.typed);
    if (!p.WaitUntil(
            [&] { return p.Cursor().column > 16 && p.Cursor().row >= (run.factorial ? 3 : 4); },
            e2e::kDefaultWait)) {
        error = "no prompt";
        return -1;
    }
    const size_t before = p.BytesReceived();
    const auto start = Clock::now();
    p.Send(run.last + "\r");
    if (!p.WaitForRow(run.base == 1 ? 5 : 25, lastRow, std::chrono::minutes(5))) {
        error = "no listing: " + p.ScreenText();
        return -1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bytes = p.BytesReceived() - before;
    p.Send("x");
    p.WaitExit(e2e::kDefaultWait);
    return seconds;
}

// Seconds from starting the interpreter until the last row of the printed
// number shows, or a negative value.
double PeerSeconds(const Run& run, const std::string& lastRow, std::string& error) {
    const std::string script =
        "import sys\nsys.set_int_max_str_digits(0)\nx = 1\n" + run.peerLoop + "\nprint(x)\n";
    const auto start = Clock::now();
    e2e::PtyProcess p({.path = kPython, .args = {"-c", script}});
    // The number ends on row 24, its line end scrolls it up from the last row.
    if (!p.WaitForRow(24, lastRow, std::chrono::minutes(1))) {
        error = "no number from python3: " + p.ScreenText();
        return -1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    p.WaitExit(e2e::kDefaultWait);
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void WholeRun(benchmark::State& state, const Run& run) {
    const bool withPeer = !run.peerLoop.empty();
    if (withPeer && !std::filesystem::exists(kPython)) {
        state.SkipWithError("no /usr/bin/python3 (apt-get install python3)");
        return;
    }
    const std::string lastRow = LastRow(run);
    const auto dir = std::filesystem::temp_directory_path() / "bigcalc-run-bench";
    std::filesystem::create_directories(dir);
    std::vector<double> program, peer, arithmetic;
    double bytes = 0;
    for (auto _ : state) {
        std::string error;
        size_t runBytes = 0;
        const double seconds = ProgramSeconds(run, dir.string(), lastRow, runBytes, error);
        const double peerSeconds = withPeer ? PeerSeconds(run, lastRow, error) : 0;
        if (seconds < 0 || peerSeconds < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        program.push_back(seconds);
        peer.push_back(peerSeconds);
        bytes += static_cast<double>(runBytes);
        arithmetic.push_back(ArithmeticSeconds(run));
    }
    const double median = Median(program), arithmeticMedian = Median(arithmetic);
    state.counters["run_median_ms"] = median * 1e3;
    state.counters["run_min_ms"] = *std::min_element(program.begin(), program.end()) * 1e3;
    state.counters["run_max_ms"] = *std::max_element(program.begin(), program.end()) * 1e3;
    state.counters["arithmetic_ms"] = arithmeticMedian * 1e3;
    state.counters["terminal_bytes"] = bytes / static_cast<double>(program.size());
    if (withPeer) {
        const double peerMedian = Median(peer);
        state.counters["python_median_ms"] = peerMedian * 1e3;
        state.counters["python_min_ms"] = *std::min_element(peer.begin(), peer.end()) * 1e3;
        state.counters["python_max_ms"] = *std::max_element(peer.begin(), peer.end()) * 1e3;
        state.counters["run_to_python"] = median / peerMedian;  // goal: at most 0.7
    } else {
        // Each run against the arithmetic measured right after it. Goal: at most 3.
        std::vector<double> beyond;
        for (size_t i = 0; i < program.size(); ++i)
            beyond.push_back((program[i] - arithmetic[i]) / run.steps * 1e9);
        state.counters["ns_per_step_beyond"] = Median(beyond);
        state.counters["beyond_min_ns"] = *std::min_element(beyond.begin(), beyond.end());
        state.counters["beyond_max_ns"] = *std::max_element(beyond.begin(), beyond.end());
    }
    std::filesystem::remove_all(dir);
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
