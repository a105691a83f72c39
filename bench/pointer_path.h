// The path the pointer benchmarks move along: over stackdemo's scene below
// the status bar, round in a few seconds, crossing many squares; a new place
// every kMoveInterval, as a mouse reports.
#pragma once

#include <chrono>
#include <cmath>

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

}  // namespace bench
