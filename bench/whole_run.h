// Whole runs timed whole, the same way for every side: from just before the
// fork until the process has been reaped. A program runs in an 80x25
// pseudo-terminal (tests/e2e), a reference as a plain process with its
// standard output read from a pipe.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs argv[0] (a path) with standard input from /dev/null and standard output
// into `output`: its seconds from fork to reaped, or a negative value when it
// could not start or did not end with 0; its CPU seconds in `cpuSeconds`.
inline double PlainRunSeconds(const std::vector<std::string>& args, std::string& output,
                              double& cpuSeconds) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    output.clear();
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double seconds = SecondsSince(start);
    const auto inSeconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    cpuSeconds = inSeconds(usage.ru_utime) + inSeconds(usage.ru_stime);
    close(out[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace bench
