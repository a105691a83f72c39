// The calculators' arithmetic alone, as the run's product does it
// (bigcalc::ProductStep after every step, then the digits once): built
// natively against GMP and for the web page against its stand-in, so that
// web/bench/page_bench.mjs can set the two side by side. A plain program, not
// Google Benchmark, which the web build does not have. Prints one JSON line:
// the minimum and median milliseconds of the steps and of the digits of each
// calculation over the runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bigcalc_workloads.h"
#include "bigcalc/digit_store.h"
#include "bigcalc/product.h"

namespace {

constexpr int kRuns = 25;

double Milliseconds(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Spread {
    double min, median;
};

Spread Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main() {
    std::printf("{");
    const char* separator = "";
    for (const bench::Workload& c : bench::kWorkloads) {
        std::vector<double> steps, digits;
        for (int run = 0; run < kRuns; ++run) {
            const auto start = std::chrono::steady_clock::now();
            bigcalc::StartProduct();
            for (int32_t k = 1; k <= c.steps; ++k) bigcalc::ProductStep(bench::Factor(c, k));
            const auto stepped = std::chrono::steady_clock::now();
            bigcalc::StoreProductDigits();
            const auto done = std::chrono::steady_clock::now();
            steps.push_back(Milliseconds(start, stepped));
            digits.push_back(Milliseconds(stepped, done));
        }
        const Spread s = Of(steps), d = Of(digits);
        std::printf(
            "%s\"%s\": {\"digit_count\": %d, \"steps_min_ms\": %.2f, \"steps_median_ms\": %.2f, "
            "\"digits_min_ms\": %.2f, \"digits_median_ms\": %.2f}",
            separator, c.name, bigcalc::DigitCount, s.min, s.median, d.min, d.median);
        separator = ", ";
    }
    std::printf("}\n");
}
