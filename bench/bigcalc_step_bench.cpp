// The step arithmetic: nanoseconds per element-step (one digit position in
// one step) of bigcalc::Step against the plain two-pass loop, on the three
// calculations that fill the store. Both must give the same store.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "bigcalc/digit_store.h"

namespace {

struct Workload {
    const char* name;
    bool factorial;
    int32_t base;
    int32_t steps;
};

const Workload kWorkloads[] = {
    {"4639!", true, 0, 4639},
    {"2^49813", false, 2, 49813},
    {"999999^2499", false, 999999, 2499},
};

int32_t Factor(const Workload& w, int32_t k) { return w.factorial ? k : w.base; }

// The baseline: both passes as plainly written, one after the other.
std::array<int32_t, bigcalc::MaxDigitPosition + 1> plainStore;
int32_t plainCount;

void PlainReset() {
    plainStore.fill(0);
    plainStore[1] = 1;
    plainCount = 1;
}

void PlainStep(int32_t factor) {
    for (int32_t j = 1; j <= plainCount; ++j) {
        plainStore[j] = static_cast<int32_t>(static_cast<uint32_t>(plainStore[j]) *
                                             static_cast<uint32_t>(factor));
    }
    const int32_t limit = plainCount + 5;
    for (int32_t j = 1; j <= limit; ++j) {
        if (plainStore[j] > 9) {
            const int32_t carry = plainStore[j] / 10;
            plainStore[j + 1] += carry;
            plainStore[j] -= carry * 10;
            if (j == plainCount) ++plainCount;
        }
    }
}

// Element-steps of a workload: the digit count before each step, summed.
int64_t ElementSteps(const Workload& w) {
    PlainReset();
    int64_t total = 0;
    for (int32_t k = 1; k <= w.steps; ++k) {
        total += plainCount;
        PlainStep(Factor(w, k));
    }
    return total;
}

bool SameStores() { return plainCount == bigcalc::DigitCount && plainStore == bigcalc::DigitStore; }

void Report(benchmark::State& state, const Workload& w) {
    state.counters["ns_per_element_step"] = benchmark::Counter(
        static_cast<double>(ElementSteps(w)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainTwoPass(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    state.SetLabel(w.name);
    for (auto _ : state) {
        PlainReset();
        for (int32_t k = 1; k <= w.steps; ++k) PlainStep(Factor(w, k));
        benchmark::DoNotOptimize(plainStore.data());
    }
    Report(state, w);
}

void BM_Step(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    state.SetLabel(w.name);
    for (auto _ : state) {
        bigcalc::ResetDigitStore();
        for (int32_t k = 1; k <= w.steps; ++k) bigcalc::Step(Factor(w, k));
        benchmark::DoNotOptimize(bigcalc::DigitStore.data());
    }
    PlainReset();
    for (int32_t k = 1; k <= w.steps; ++k) PlainStep(Factor(w, k));
    if (!SameStores()) state.SkipWithError("Step and the two-pass loop differ");
    Report(state, w);
}

BENCHMARK(BM_PlainTwoPass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Step)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Prints, after the table, how many times faster Step is than the baseline.
class SpeedupReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const double perIteration =
                run.real_accumulated_time / static_cast<double>(run.iterations);
            times_[run.run_name.function_name][run.report_label] = perIteration;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [label, plain] : times_["BM_PlainTwoPass"]) {
            const auto& step = times_["BM_Step"];
            if (auto it = step.find(label); it != step.end() && it->second > 0) {
                std::printf("speedup %-12s %.2fx (goal 1.50x)\n", label.c_str(),
                            plain / it->second);
            }
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SpeedupReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
