#include "platform/core/real_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

std::string Real(double value, int width, int decimals) {
    char text[console::kRealTextCapacity];
    return std::string(text, console::FormatReal(value, width, decimals, text));
}

struct RealCase {
    double value;
    int width;
    int decimals;
    const char* text;
};

TEST(FormatReal, FollowsTheTwelveDigitRule) {
    const RealCase kCases[] = {
        {0.125, 3, 2, "0.13"},  // half up on the next digit
        {100, 3, 2, "100.00"},
        {1.0 / 3 * 100, 3, 2, "33.33"},
        {2.0 / 3 * 100, 3, 2, "66.67"},
        {0.5, 3, 2, "0.50"},
        {9.995, 3, 2, "9.99"},     // 9.99499999999|99921...: the cut comes before the rounding
        {99.999, 3, 2, "100.00"},  // carry into a new digit
        {0.001, 3, 2, "0.00"},     // 1/100000 * 100 of a long run
        {0.005, 3, 2, "0.01"},
        {0.0049, 3, 2, "0.00"},
        {0.004999999999999, 3, 2, "0.00"},
        {6.0 / 100000 * 100, 3, 2, "0.01"},
        {0, 3, 2, "0.00"},
        {0, 0, 0, "0"},
        {-1.5, 0, 1, "-1.5"},
        {-0.001, 0, 2, "-0.00"},  // the sign leads every negative value
        {7, 8, 2, "    7.00"},
        {2.5, 0, 0, "3"},
        {123456789012345.0, 0, 2, "123456789010000.00"},  // past 11 kept digits: zeros
        {1e20, 0, 1, "100000000000000000000.0"},
        {0.1, 0, 20, "0.10000000000000000000"},  // 0.1000000000000000055... cut at 12 digits
        {0.7, 0, 12, "0.700000000000"},  // 0.6999999999999999555910790149937 -> 11 kept, rounded
        {1.0 / 3, 0, 15, "0.333333333330000"},
        {1e-30, 0, 2, "0.00"},
        {4.9e-324, 0, 2, "0.00"},  // subnormal
    };
    for (const RealCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.value << " w" << c.width << " d" << c.decimals);
        EXPECT_EQ(Real(c.value, c.width, c.decimals), c.text);
    }
    // The largest double: eleven kept digits, rounded, then zeros to its 309 places.
    EXPECT_EQ(Real(1.7976931348623157e308, 0, 0), "17976931349" + std::string(298, '0'));
}

// The rule applied to the exact decimal expansion, on strings.
std::string Reference(double value, int decimals) {
    char exact[900];
    std::snprintf(exact, sizeof exact, "%.800e", std::fabs(value));
    std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 11);  // 12, cut off
    int exponent = std::atoi(std::strchr(exact, 'e') + 1) + 1;  // value = 0.digits * 10^exponent
    int kept = std::min(11, exponent + decimals);
    std::string shown;  // digits of value * 10^decimals, rounded
    if (kept >= 0) {
        shown = digits.substr(0, kept);
        if (digits[kept] >= '5') {
            int i = kept - 1;
            while (i >= 0 && shown[i] == '9') shown[i--] = '0';
            if (i < 0) {
                shown.insert(shown.begin(), '1');
            } else {
                ++shown[i];
            }
        }
        shown += std::string(exponent + decimals - kept, '0');
    }
    shown.erase(0, std::min(shown.find_first_not_of('0'), shown.size()));
    if (static_cast<int>(shown.size()) < decimals + 1) {
        shown.insert(0, decimals + 1 - shown.size(), '0');
    }
    if (decimals > 0) shown.insert(shown.end() - decimals, '.');
    return (value < 0 ? "-" : "") + shown;
}

// The fast paths against the rule on the exact expansion: progress values of
// whole runs, and random values over many magnitudes and decimal counts.
TEST(FormatReal, MatchesTheRuleOnTheExactExpansion) {
    for (int target : {3, 7, 200, 999, 100000}) {
        for (int step = 1; step <= target; step += target > 1000 ? 37 : 1) {
            double p = static_cast<double>(step) / target * 100;
            SCOPED_TRACE(testing::Message() << step << "/" << target);
            ASSERT_EQ(Real(p, 3, 2), Reference(p, 2));
        }
    }
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        double mantissa = std::uniform_real_distribution<double>(1, 10)(random);
        int exponent = std::uniform_int_distribution<int>(-16, 24)(random);
        double value = mantissa * std::pow(10.0, exponent) * (i % 5 == 0 ? -1 : 1);
        if (i % 3 == 0) value = std::round(value * 1000) / 1000;  // many exact halves
        int decimals = std::uniform_int_distribution<int>(0, 20)(random);
        int width = std::uniform_int_distribution<int>(0, 30)(random);
        SCOPED_TRACE(testing::Message()
                     << std::hexfloat << value << " w" << width << " d" << decimals);
        std::string expected = Reference(value, decimals);
        if (static_cast<int>(expected.size()) < width)
            expected.insert(0, width - expected.size(), ' ');
        ASSERT_EQ(Real(value, width, decimals), expected);
    }
}

}  // namespace
