// Start-up as the user sees it: from exec (just before the fork) until the
// first prompt shows in an 80x25 pseudo-terminal, for each console program
// alternating with a C program and a C++ program (iostream) that show one line
// in the same kind of terminal. Also vortell's first beep: from a refused key until the audio
// device is open (SDL's file driver), and without a sound device until the
// terminal's bell arrives.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/whole_run.h"
#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_directory.h"

namespace {

using bench::Clock;

struct Prompt {
    const char* program;
    int row;
    std::string text;
};

const Prompt kLine{"first_line", 1, "Podaj:"};         // the C program's one line
const Prompt kLineCxx{"first_line_cxx", 1, "Podaj:"};  // the C++ program's

struct Started {
    double seconds = -1, cpuSeconds = 0;
};

// Seconds from the fork until `row` shows the prompt with the cursor past it,
// or a negative value, and the process's CPU time until then. The program is
// killed after.
Started SecondsToPrompt(const e2e::Options& options, const Prompt& prompt) {
    Started started;
    const auto start = Clock::now();
    e2e::PtyProcess p(options);
    const int past = static_cast<int>(prompt.text.size()) + 1;
    if (!p.WaitUntil(
            [&] {
                const e2e::Position at = p.Cursor();
                return p.RowText(prompt.row) == prompt.text &&
                       (at.row > prompt.row || (at.row == prompt.row && at.column >= past));
            },
            e2e::kDefaultWait))
        return started;
    started.seconds = bench::SecondsSince(start);
    started.cpuSeconds = bench::CpuSeconds(p.pid());
    return started;
}

void FirstPrompt(benchmark::State& state, const Prompt& prompt) {
    std::vector<double> program, c, cxx, programCpu, cCpu;
    for (auto _ : state) {
        const Started one = SecondsToPrompt({.path = e2e::BinaryPath(prompt.program)}, prompt);
        const Started line = SecondsToPrompt({.path = e2e::BinaryPath("first_line")}, kLine);
        const Started lineCxx =
            SecondsToPrompt({.path = e2e::BinaryPath("first_line_cxx")}, kLineCxx);
        if (one.seconds < 0 || line.seconds < 0 || lineCxx.seconds < 0) {
            state.SkipWithError("no prompt");
            return;
        }
        state.SetIterationTime(one.seconds);
        program.push_back(one.seconds);
        c.push_back(line.seconds);
        cxx.push_back(lineCxx.seconds);
        programCpu.push_back(one.cpuSeconds);
        cCpu.push_back(line.cpuSeconds);
    }
    bench::ReportMs(state, "prompt", program);
    bench::ReportMs(state, "c", c);
    bench::ReportMs(state, "cxx", cxx);
    state.counters["prompt_cpu_ms"] = bench::Median(programCpu) * 1e3;
    state.counters["c_cpu_ms"] = bench::Median(cCpu) * 1e3;
    state.counters["prompt_to_c"] = bench::Median(program) / bench::Median(c);
    state.counters["prompt_to_cxx"] =
        bench::Median(program) / bench::Median(cxx);  // goal: at most 1.5
}

const Prompt kTalumo{"talumo", 3, "Podaj podstawe potegi  :"};
const Prompt kKevrid{"kevrid", 3, "Podaj argument :"};
const Prompt kVortell{"vortell", 10, "Podaj haslo:"};

// Seconds from a refused key at vortell's prompt until `sounded` says so.
double SecondsToBeep(const e2e::Options& options,
                     const std::function<bool(e2e::PtyProcess&)>& sounded) {
    e2e::PtyProcess p(options);
    if (!p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) return -1;
    p.Pump(std::chrono::milliseconds(50));  // keys typed before the entry begins are dropped
    const auto start = Clock::now();
    p.Send("\t");
    if (!sounded(p)) return -1;
    const double seconds = bench::SecondsSince(start);
    p.Send("\x1b");
    p.WaitExit(e2e::kDefaultWait);
    return seconds;
}

// With SDL's file driver the device's file is created as the device opens;
// its audio thread then asks for the first buffer at once.
void FirstBeep(benchmark::State& state) {
    const test_support::ScratchDirectory scratch;
    const std::filesystem::path& dir = scratch.path();
    const std::string samples = (dir / "samples.raw").string();
    std::vector<double> opened, bell;
    for (auto _ : state) {
        std::filesystem::remove(samples);
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, dir.c_str(), IN_CREATE);
        const double openSeconds =
            SecondsToBeep({.path = e2e::BinaryPath("vortell"),
                           .env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + samples}},
                          [&](e2e::PtyProcess&) {
                              pollfd created{watch, POLLIN, 0};
                              return poll(&created, 1, 10000) == 1;
                          });
        close(watch);
        const double bellSeconds = SecondsToBeep(
            {.path = e2e::BinaryPath("vortell"),
             .env = {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=no_such_card"}},
            [](e2e::PtyProcess& p) {
                return p.WaitUntil([&] { return p.Output().find('\a') != std::string::npos; },
                                   e2e::kDefaultWait);
            });
        if (openSeconds < 0 || bellSeconds < 0) {
            state.SkipWithError(openSeconds < 0 ? "no sound device opened" : "no bell");
            return;
        }
        state.SetIterationTime(openSeconds);
        opened.push_back(openSeconds);
        bell.push_back(bellSeconds);
    }
    bench::ReportMs(state, "device", opened);  // goal: the beep within 20 ms of its key
    bench::ReportMs(state, "bell", bell);
}

BENCHMARK_CAPTURE(FirstPrompt, talumo, kTalumo)
    ->UseManualTime()
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPrompt, kevrid, kKevrid)
    ->UseManualTime()
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPrompt, vortell, kVortell)
    ->UseManualTime()
    ->Iterations(41)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBeep)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
