// Whole runs timed whole, the same way for every side: from just before the
// fork until the process has been reaped. A program runs in an 80x25
// pseudo-terminal, a reference as a plain process with its standard output
// read from a pipe (both tests/e2e).
#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// name_median_ms, name_min_ms and name_max_ms of the runs' seconds.
inline void ReportMs(benchmark::State& state, const std::string& name,
                     const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    state.counters[name + "_median_ms"] = Median(seconds) * 1e3;
    state.counters[name + "_min_ms"] = *std::min_element(seconds.begin(), seconds.end()) * 1e3;
    state.counters[name + "_max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1e3;
}

// The seconds a running process has spent on a CPU so far (on a busy machine
// far steadier than the time on the clock), or 0 where the kernel does not say.
inline double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    in >> nanoseconds;
    return nanoseconds * 1e-9;
}

}  // namespace bench
