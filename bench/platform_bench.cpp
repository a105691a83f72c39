// What a calculator step costs beyond its arithmetic: the progress text, the
// digit count and the keyboard poll, on a backend that does nothing and, as
// the terminal, signals input arrival (none comes); and a step that changes
// nothing on the screen.
#include <benchmark/benchmark.h>

#include "platform/console.h"
#include "platform/core/backend.h"
#include "platform/core/real_format.h"
#include "platform/keyboard.h"

namespace {

class NullDevices : public platform::ConsoleIo,
                    public platform::ToneOutput,
                    public platform::Clock {
public:
    void Present(const console::Model&) override {}
    void PollInput(platform::KeyBuffer&, std::chrono::milliseconds) override {}
    const volatile sig_atomic_t* InputArrival() override { return &arrival_; }
    void WriteStandardOutput(std::string_view) override {}
    void Tone(int) override {}
    void Delay(int) override {}
    daytime::TimeOfDay Now() override { return {}; }
    std::chrono::nanoseconds MonotonicNow() override { return {}; }

private:
    volatile sig_atomic_t arrival_ = 0;
};

void RunInProgram(benchmark::State& state, void (*body)(benchmark::State&)) {
    NullDevices devices;
    platform::RunProgram(platform::Devices{devices, devices, devices}, [&] { body(state); });
}

void BM_CalculatorStep(benchmark::State& state) {
    RunInProgram(state, [](benchmark::State& s) {
        const int target = 100000;
        int step = 0;
        for (auto _ : s) {
            step = step % target + 1;
            console::gotoxy(23, 2);
            console::write_real(static_cast<double>(step) / target * 100, 3, 2);
            console::write_char('%');
            console::gotoxy(23, 3);
            console::write_int(step / 3 + 1);
            benchmark::DoNotOptimize(keyboard::keypressed());
        }
    });
}
BENCHMARK(BM_CalculatorStep);

// A step whose progress text and digit count stay as they are: the
// calculator writes nothing, notes the step as output and polls.
void BM_CalculatorStepUnchanged(benchmark::State& state) {
    RunInProgram(state, [](benchmark::State& s) {
        for (auto _ : s) {
            keyboard::note_work();
            benchmark::DoNotOptimize(keyboard::keypressed());
        }
    });
}
BENCHMARK(BM_CalculatorStepUnchanged);

void BM_WriteReal(benchmark::State& state) {
    RunInProgram(state, [](benchmark::State& s) {
        double p = 0.001;
        for (auto _ : s) {
            console::gotoxy(23, 2);
            console::write_real(p, 3, 2);
            p += 0.001;
            if (p > 100) p = 0.001;
        }
    });
}
BENCHMARK(BM_WriteReal);

void BM_FormatReal(benchmark::State& state) {
    char text[console::kRealTextCapacity];
    double p = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(console::FormatReal(p, 3, 2, text));
        p += 0.001;
        if (p > 100) p = 0.001;
    }
}
BENCHMARK(BM_FormatReal);

void BM_WriteText(benchmark::State& state) {
    RunInProgram(state, [](benchmark::State& s) {
        for (auto _ : s) {
            console::gotoxy(23, 3);
            console::write_text("12345");
        }
    });
}
BENCHMARK(BM_WriteText);

void BM_KeypressedAfterOutput(benchmark::State& state) {
    RunInProgram(state, [](benchmark::State& s) {
        for (auto _ : s) {
            console::gotoxy(1, 1);
            console::write_char('.');
            benchmark::DoNotOptimize(keyboard::keypressed());
        }
    });
}
BENCHMARK(BM_KeypressedAfterOutput);

}  // namespace

BENCHMARK_MAIN();
