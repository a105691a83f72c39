// stackdemo's graphics in a terminal: the bytes it sends and its CPU share,
// with the pointer resting over the scene and with it moving continuously
// (the terminal's pixel mouse reports, 125 a second on the window benchmark's
// path). The terminal is a pseudo-terminal of the benchmark's own that says it
// draws sixel images in 8x17 cells of a 100x40 screen; nothing draws them, so
// the figures are the program's alone. The two alternate, `--runs` times each
// for `--seconds`.
//
//   stackdemo_sixel_bench [--binary PATH] [--runs N] [--seconds S]
//
// PATH is a stackdemo binary with EGAVGA.BGI and LITT.CHR beside it (default:
// this build's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/pointer_bench.h"
#include "bench/whole_run.h"
#include "tests/e2e/pty_harness.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

struct Sample {
    double cpu;    // % of one core
    double bytes;  // a second
};

// The terminal's answer to the device attributes (sixel), after pixel mouse
// reports known.
constexpr const char* kAnswers = "\x1b[?1016;2$y\x1b[?63;1;2;4;6;9c";

Sample Measure(e2e::PtyProcess& p, double seconds, bool moving) {
    const auto start = SteadyClock::now();
    const double cpu = bench::CpuSeconds(p.pid());
    p.Pump();
    const size_t bytes = p.BytesReceived();
    for (auto next = start;;) {
        const double t = std::chrono::duration<double>(SteadyClock::now() - start).count();
        if (t >= seconds) break;
        if (moving) {
            const bench::ScreenPoint at = bench::Wander(t);
            p.Send("\x1b[<35;" + std::to_string(static_cast<int>(at.x) + 1) + ";" +
                   std::to_string(static_cast<int>(at.y) + 1) + "M");
        }
        next += bench::kMoveInterval;
        while (SteadyClock::now() < next) p.Pump(1ms);
    }
    p.Pump();
    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
    return {100 * (bench::CpuSeconds(p.pid()) - cpu) / elapsed,
            static_cast<double>(p.BytesReceived() - bytes) / elapsed};
}

void Print(const char* what, const std::vector<Sample>& samples) {
    std::vector<double> cpu, bytes;
    for (const Sample& s : samples) cpu.push_back(s.cpu), bytes.push_back(s.bytes / 1024);
    auto show = [](const std::vector<double>& v) {
        const auto [min, max] = std::minmax_element(v.begin(), v.end());
        std::printf("%7.1f [%5.1f-%5.1f]", bench::Median(v), *min, *max);
    };
    std::printf("  %-16s", what);
    show(cpu);
    std::printf("   ");
    show(bytes);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<bench::PointerBenchOptions> options = bench::ParseOptions(argc, argv);
    if (!options) return 2;
    const auto& [binary, runs, seconds] = *options;
    e2e::PtyProcess p(e2e::StackdemoInSixelTerminal(binary, kAnswers));
    // Drawn once the scene is built and the first status bar is shown.
    if (!p.WaitUntil([&] { return p.Output().find("\x1b[?1003h") != std::string::npos; }, 20s)) {
        std::fprintf(stderr, "no graphics: %s\n", p.ScreenText().c_str());
        return 1;
    }
    const auto settle = SteadyClock::now() + 5s;
    while (SteadyClock::now() < settle) p.Pump(10ms);

    std::vector<Sample> rest, moving;
    for (int run = 0; run < runs; ++run) {
        const auto still = SteadyClock::now() + 500ms;  // the last move's frame sent
        while (SteadyClock::now() < still) p.Pump(10ms);
        rest.push_back(Measure(p, seconds, false));
        moving.push_back(Measure(p, seconds, true));
    }
    std::printf(
        "stackdemo in a terminal (sixel, 100x40 cells of 8x17), median [min-max] of %d runs of "
        "%.1f s:\n",
        runs, seconds);
    std::printf("  %-16s%-22s   %s\n", "", "program, % of a core", "sent, KB/s");
    Print("pointer at rest", rest);
    Print("pointer moving", moving);

    p.Send("a");
    const int code = p.WaitExit(e2e::kDefaultWait);
    if (code != 0) {
        std::fprintf(stderr, "stackdemo ended with %d: %s\n", code, p.ScreenText().c_str());
        return 1;
    }
    return 0;
}
