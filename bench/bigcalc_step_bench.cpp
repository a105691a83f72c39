// The step arithmetic: nanoseconds per element-step (one digit position in
// one step) of the run's product (bigcalc::ProductStep) against the step it
// replaced, kept here as the baseline, and the plain two-pass Step, on the
// three calculations that fill the store. All three must give the same count
// after every step and the same digits.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bigcalc_workloads.h"
#include "bigcalc/digit_store.h"
#include "bigcalc/product.h"

namespace {

using bench::Factor;
using bench::kWorkloads;
using bench::Workload;

// The baseline, the step before the product in limbs: one ascending pass
// over the digit store with the carry in a register, three digits at a time
// (a chunk times a factor up to 10^6 plus the carry stays below 10^9).
std::array<int32_t, bigcalc::MaxDigitPosition + 1> earlierStore;
int32_t earlierCount;

void EarlierReset() {
    earlierStore.fill(0);
    earlierStore[1] = 1;
    earlierCount = 1;
}

void EarlierStep(uint32_t factor) {
    int32_t* d = earlierStore.data();
    const int32_t n = earlierCount;
    uint32_t carry = 0;
    int32_t j = 1;
    for (; j + 2 <= n; j += 3) {
        const uint32_t chunk = static_cast<uint32_t>(d[j]) + 10u * static_cast<uint32_t>(d[j + 1]) +
                               100u * static_cast<uint32_t>(d[j + 2]);
        const uint32_t v = chunk * factor + carry;
        carry = v / 1000u;
        const uint32_t r = v - carry * 1000u;
        const uint32_t tens = r / 10u;
        const uint32_t hundreds = r / 100u;
        d[j] = static_cast<int32_t>(r - tens * 10u);
        d[j + 1] = static_cast<int32_t>(tens - hundreds * 10u);
        d[j + 2] = static_cast<int32_t>(hundreds);
    }
    for (; j <= n; ++j) {
        const uint32_t v = static_cast<uint32_t>(d[j]) * factor + carry;
        carry = v / 10u;
        d[j] = static_cast<int32_t>(v - carry * 10u);
    }
    while (carry != 0) {
        ++earlierCount;
        d[earlierCount] = static_cast<int32_t>(carry % 10u);
        carry /= 10u;
    }
}

// Element-steps of a workload: the digit count before each step, summed.
int64_t ElementSteps(const Workload& w) {
    EarlierReset();
    int64_t total = 0;
    for (int32_t k = 1; k <= w.steps; ++k) {
        total += earlierCount;
        EarlierStep(static_cast<uint32_t>(Factor(w, k)));
    }
    return total;
}

// Whether the product and the plain step agree with the baseline: the count
// after every step, and the digits at the end.
bool AllAgree(const Workload& w) {
    std::vector<int32_t> counts;
    EarlierReset();
    for (int32_t k = 1; k <= w.steps; ++k) {
        EarlierStep(static_cast<uint32_t>(Factor(w, k)));
        counts.push_back(earlierCount);
    }
    bigcalc::StartProduct();
    for (int32_t k = 1; k <= w.steps; ++k) {
        bigcalc::ProductStep(Factor(w, k));
        if (bigcalc::DigitCount != counts[k - 1]) return false;
    }
    bigcalc::StoreProductDigits();
    if (bigcalc::DigitStore != earlierStore) return false;
    bigcalc::ResetDigitStore();
    for (int32_t k = 1; k <= w.steps; ++k) {
        bigcalc::Step(Factor(w, k));
        if (bigcalc::DigitCount != counts[k - 1]) return false;
    }
    return bigcalc::DigitStore == earlierStore;
}

void Report(benchmark::State& state, const Workload& w) {
    state.SetLabel(w.name);
    if (!AllAgree(w)) state.SkipWithError("the steps differ");
    state.counters["ns_per_element_step"] = benchmark::Counter(
        static_cast<double>(ElementSteps(w)) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EarlierStep(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    for (auto _ : state) {
        EarlierReset();
        for (int32_t k = 1; k <= w.steps; ++k) EarlierStep(static_cast<uint32_t>(Factor(w, k)));
        benchmark::DoNotOptimize(earlierStore.data());
    }
    Report(state, w);
}

void BM_PlainTwoPass(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    for (auto _ : state) {
        bigcalc::ResetDigitStore();
        for (int32_t k = 1; k <= w.steps; ++k) bigcalc::Step(Factor(w, k));
        benchmark::DoNotOptimize(bigcalc::DigitStore.data());
    }
    Report(state, w);
}

// The steps with their exact count each, as the run makes them; the digits
// are made once, at the end.
void BM_ProductStep(benchmark::State& state) {
    const Workload& w = kWorkloads[state.range(0)];
    for (auto _ : state) {
        bigcalc::StartProduct();
        for (int32_t k = 1; k <= w.steps; ++k) bigcalc::ProductStep(Factor(w, k));
        bigcalc::StoreProductDigits();
        benchmark::DoNotOptimize(bigcalc::DigitStore.data());
    }
    Report(state, w);
}

BENCHMARK(BM_EarlierStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PlainTwoPass)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ProductStep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Prints, after the table, how many times faster the product is than the
// baseline (from the medians when run with repetitions).
class SpeedupReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
            const double perIteration =
                run.real_accumulated_time / static_cast<double>(run.iterations);
            times_[run.run_name.function_name][run.report_label] = perIteration;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& product = times_["BM_ProductStep"];
        for (const auto& [label, earlier] : times_["BM_EarlierStep"]) {
            if (auto it = product.find(label); it != product.end() && it->second > 0) {
                std::printf("speedup %-12s %.1fx (goal 15x)\n", label.c_str(),
                            earlier / it->second);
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
