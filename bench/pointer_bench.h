// What the pointer benchmarks share: their options, and the path the pointer
// moves along, over stackdemo's scene below the status bar, round in a few
// seconds, crossing many squares; a new place every kMoveInterval, as a mouse
// reports.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/pty_harness.h"

namespace bench {

inline constexpr std::chrono::milliseconds kMoveInterval{8};

struct ScreenPoint {
    double x, y;
};

// Where the pointer is `t` seconds into the path, in pixels of the 640x480 screen.
inline ScreenPoint Wander(double t) {
    constexpr double kPi = 3.14159265358979;
    return {320 + 290 * std::sin(2 * kPi * t / 3.1), 259 + 210 * std::sin(2 * kPi * t / 4.3)};
}

struct PointerBenchOptions {
    std::string binary = e2e::BinaryPath("stackdemo");
    int runs = 5;
    double seconds = 5;
};

// [--binary PATH] [--runs N] [--seconds S]; none (the usage said) on anything else.
inline std::optional<PointerBenchOptions> ParseOptions(int argc, char** argv) {
    PointerBenchOptions options;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = i + 1 < argc ? argv[i] : "";  // each takes a value
        if (option == "--binary") {
            options.binary = argv[i + 1];
        } else if (option == "--runs") {
            options.runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--seconds") {
            options.seconds = std::max(0.5, std::atof(argv[i + 1]));
        } else {
            std::fprintf(stderr, "usage: %s [--binary PATH] [--runs N] [--seconds S]\n", argv[0]);
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace bench
