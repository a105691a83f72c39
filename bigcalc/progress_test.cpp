// The run leaves the percentage alone when ProgressPercent says its text stays:
// that must hold for every step, against the console's own formatting.
#include "bigcalc/progress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/real_format.h"

namespace {

std::string PercentText(int32_t step, int32_t target) {
    char text[console::kRealTextCapacity];
    const double value = static_cast<double>(step) / static_cast<double>(target) * 100.0;
    return std::string(text, console::FormatReal(value, 3, 2, text));
}

// Steps from+1 to from+steps of target; returns how many were reported unchanged.
int64_t CheckWindow(int32_t target, int32_t from, int32_t steps) {
    bigcalc::ProgressPercent percent(target, from);
    std::string last = PercentText(from, target);
    int64_t unchanged = 0;
    for (int64_t step = int64_t{from} + 1; step <= int64_t{from} + steps; ++step) {
        const bool changed = percent.Next();
        std::string text = PercentText(static_cast<int32_t>(step), target);
        if (!changed) {
            ++unchanged;
            if (text != last) {
                ADD_FAILURE() << "step " << step << " of " << target << ": " << last << " -> "
                              << text;
                return unchanged;
            }
        }
        last = std::move(text);
    }
    return unchanged;
}

TEST(ProgressPercent, ReportsEveryChangeOfTheText) {
    // Every step of the short runs.
    for (int32_t target = 1; target <= 1500; ++target) {
        SCOPED_TRACE(target);
        CheckWindow(target, 0, target);
    }
    // Long runs at their start and end, where a hundredth lasts many steps,
    // and at random places of random ones up to the largest target.
    struct Window {
        int32_t target, from, steps;
    };
    const Window kWindows[] = {
        {100000000, 0, 400000},  {100000000, 99600000, 400000},
        {2147483647, 0, 300000}, {2147483647, 2147183647, 300000},
        {100000, 0, 100000},     {99999, 0, 99999},
        {1000003, 0, 1000003},
    };
    int64_t unchanged = 0;  // steps the comparison covers
    for (const Window& w : kWindows) {
        SCOPED_TRACE(testing::Message() << w.target << " from " << w.from);
        unchanged += CheckWindow(w.target, w.from, w.steps);
    }
    std::mt19937 random(2026);
    for (int i = 0; i < 60; ++i) {
        const int32_t target = std::uniform_int_distribution<int32_t>(20000, 2147483647)(random);
        const int32_t from = std::uniform_int_distribution<int32_t>(0, target - 20000)(random);
        SCOPED_TRACE(testing::Message() << target << " from " << from);
        unchanged += CheckWindow(target, from, 20000);
    }
    EXPECT_GT(unchanged, 1000000);
}

}  // namespace
