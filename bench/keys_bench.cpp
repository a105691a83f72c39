// A flood of keys as the user meets it: a paste of 10,000 and of 1,000,000
// keys at vortell's password in an 80x25 pseudo-terminal (no sound device, so
// each beep rings the terminal's bell), then an Esc once the program is well
// into the keys it kept: the time from the paste and from the Esc until the
// program has ended, and its bells (the buffer's one and one per refused key).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/whole_run.h"
#include "tests/e2e/pty_harness.h"

namespace {

using bench::Clock;

void PasteAtThePassword(benchmark::State& state) {
    const auto keys = static_cast<size_t>(state.range(0));
    std::vector<double> from_paste, from_esc, bells;
    for (auto _ : state) {
        e2e::PtyProcess p({.path = e2e::BinaryPath("vortell"),
                           .env = {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=no_such_card"}});
        const auto rung = [&] { return std::count(p.Output().begin(), p.Output().end(), '\a'); };
        if (!p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait) ||
            !p.WaitUntilAsleep(e2e::kDefaultWait)) {
            state.SkipWithError("no prompt");
            return;
        }
        const auto pasted = Clock::now();
        p.Send(std::string(keys, 'p'));
        if (!p.WaitUntil([&] { return rung() >= 100; }, std::chrono::seconds{120})) {
            state.SkipWithError("no hundred bells");
            return;
        }
        const auto escaped = Clock::now();
        p.Send("\x1b");
        if (p.WaitExit(std::chrono::seconds{600}) != 0) {
            state.SkipWithError("no end");
            return;
        }
        from_paste.push_back(bench::SecondsSince(pasted));
        from_esc.push_back(bench::SecondsSince(escaped));
        bells.push_back(static_cast<double>(rung()));
        state.SetIterationTime(from_paste.back());
    }
    bench::ReportMs(state, "paste_to_end", from_paste);  // goal: a few seconds whatever the paste
    bench::ReportMs(state, "esc_to_end", from_esc);
    state.counters["bells"] = bench::Median(bells);
}

BENCHMARK(PasteAtThePassword)
    ->Arg(10000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
