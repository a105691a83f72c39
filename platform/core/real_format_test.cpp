#include "platform/core/real_format.h"

#include <gtest/gtest.h>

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
        {0.125, 3, 2, "0.13"},          // half up on the next digit
        {100, 3, 2, "100.00"},
        {1.0 / 3 * 100, 3, 2, "33.33"},
        {2.0 / 3 * 100, 3, 2, "66.67"},
        {0.5, 3, 2, "0.50"},
        {9.995, 3, 2, "9.99"},          // 9.99499999999|99921...: the cut comes before the rounding
        {99.999, 3, 2, "100.00"},       // carry into a new digit
        {0.001, 3, 2, "0.00"},          // 1/100000 * 100 of a long run
        {0.005, 3, 2, "0.01"},
        {0.0049, 3, 2, "0.00"},
        {0.004999999999999, 3, 2, "0.00"},
        {6.0 / 100000 * 100, 3, 2, "0.01"},
        {0, 3, 2, "0.00"},
        {0, 0, 0, "0"},
        {-1.5, 0, 1, "-1.5"},
        {-0.001, 0, 2, "-0.00"},        // the sign leads every negative value
        {7, 8, 2, "    7.00"},
        {2.5, 0, 0, "3"},
        {123456789012345.0, 0, 2, "123456789010000.00"},  // past 11 kept digits: zeros
        {1e20, 0, 1, "100000000000000000000.0"},
        {0.1, 0, 20, "0.10000000000000000000"},  // 0.1000000000000000055... cut at 12 digits
        {0.7, 0, 12, "0.700000000000"},          // 0.6999999999999999555910790149937 -> 11 kept, rounded
        {1.0 / 3, 0, 15, "0.333333333330000"},
        {1e-30, 0, 2, "0.00"},
        {4.9e-324, 0, 2, "0.00"},               // subnormal
    };
    for (const RealCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.value << " w" << c.width << " d" << c.decimals);
        EXPECT_EQ(Real(c.value, c.width, c.decimals), c.text);
    }
    // The largest double: eleven kept digits, rounded, then zeros to its 309 places.
    EXPECT_EQ(Real(1.7976931348623157e308, 0, 0), "17976931349" + std::string(298, '0'));
}

// Every step value of a run of 3 to 1000 steps, against a slow exact reference.
TEST(FormatReal, ProgressPercentagesMatchExactReference) {
    for (int target : {3, 7, 200, 999, 1000}) {
        for (int step = 1; step <= target; ++step) {
            double p = static_cast<double>(step) / target * 100;
            char exact[900];
            std::snprintf(exact, sizeof exact, "%.40f", p);
            // Reference: cut the exact expansion after 12 significant digits, then round.
            std::string digits;
            int point = 0;
            for (const char* q = exact; *q; ++q) {
                if (*q == '.') {
                    point = static_cast<int>(digits.size());
                } else {
                    digits += *q;
                }
            }
            size_t first = digits.find_first_not_of('0');
            std::string cut = digits.substr(0, first + 12);
            long long kept = std::stoll(cut.substr(0, point + 2));
            if (cut[point + 2] >= '5') ++kept;
            char expected[32];
            std::snprintf(expected, sizeof expected, "%lld.%02lld", kept / 100, kept % 100);
            SCOPED_TRACE(testing::Message() << step << "/" << target);
            ASSERT_EQ(Real(p, 3, 2), expected);
        }
    }
}

}  // namespace
