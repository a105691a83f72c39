// The cost of what the calculators call about once per microsecond: a look
// for keys without waiting. On a pseudo-terminal of its own.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "platform/core/system_clock.h"
#include "platform/term/key_decoder.h"
#include "platform/term/tty_backend.h"

namespace {

// Nothing is ever written to the master end, so no typed keys wait on the slave and the loop times
// a look that finds none.
void BM_PollInputNoWait(benchmark::State& state) {
    int master, slave;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::string error;
    platform::SystemClock clock;
    auto backend = term::TtyBackend::Open(slave, slave, clock, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::KeyBuffer keys;
    for (auto _ : state) {
        backend->PollInput(keys, std::chrono::milliseconds{0});
        benchmark::DoNotOptimize(keys);
    }
    // The backend works on the slave descriptor, so it is destroyed while both ends are still
    // open.
    backend.reset();
    close(slave);
    close(master);
}
BENCHMARK(BM_PollInputNoWait);

void BM_DecodeTypedText(benchmark::State& state) {
    // Plain letters, two escape sequences, a two-byte UTF-8 character and a carriage return, 25
    // bytes in all.
    const std::string typed = "Podaj haslo: abc\x1b[A\x1bOP\xc3\xa9\r";
    std::vector<term::KeyEvent> out;
    for (auto _ : state) {
        // A fresh decoder each time keeps state from carrying over; its construction is timed too.
        term::KeyDecoder decoder;
        decoder.Feed(typed, 0, out);
        // Clearing keeps the vector's capacity, so later rounds can reuse the storage.
        out.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * typed.size()));
}
BENCHMARK(BM_DecodeTypedText);

}  // namespace

BENCHMARK_MAIN();
