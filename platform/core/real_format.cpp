#include "platform/core/real_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace console {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr uint64_t kPow10[20] = {1ULL,
                                 10ULL,
                                 100ULL,
                                 1000ULL,
                                 10000ULL,
                                 100000ULL,
                                 1000000ULL,
                                 10000000ULL,
                                 100000000ULL,
                                 1000000000ULL,
                                 10000000000ULL,
                                 100000000000ULL,
                                 1000000000000ULL,
                                 10000000000000ULL,
                                 100000000000000ULL,
                                 1000000000000000ULL,
                                 10000000000000000ULL,
                                 100000000000000000ULL,
                                 1000000000000000000ULL,
                                 10000000000000000000ULL};

u128 Pow10(int n) {
    return n < 20 ? u128{kPow10[n]} : u128{kPow10[19]} * kPow10[n - 19];
}

constexpr uint64_t kLow12 = 100000000000ULL;    // 10^11
constexpr uint64_t kHigh12 = 1000000000000ULL;  // 10^12

// The first 12 significant digits of a (> 0, finite), cut off, as an integer
// in [10^11, 10^12), and the decimal exponent: a = 0.d1d2... * 10^exponent.
void LeadingDigits(double a, uint64_t& digits, int& exponent) {
    uint64_t bits = std::bit_cast<uint64_t>(a);
    int biased = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e;
    if (biased == 0) {
        e = -1074;
    } else {
        m |= uint64_t{1} << 52;
        e = biased - 1075;
    }
    if (biased != 0) {
        // a lies in [2^(e+52), 2^(e+53)); try the lower decimal exponent first.
        int estimate = static_cast<int>(std::floor((e + 52) * 0.30102999566398120)) + 1;
        int shift = 12 - estimate;
        bool fast = false;
        u128 n = 0;
        if (shift >= 0 && shift <= 22 && e < 0 && -e < 128) {
            n = (u128{m} * Pow10(shift)) >> -e;
            fast = true;
        } else if (shift < 0 && -shift <= 38) {
            if (e < 0) {
                n = u128{m >> -e} / Pow10(-shift);
                fast = true;
            } else if (e <= 74) {
                n = (u128{m} << e) / Pow10(-shift);
                fast = true;
            }
        }
        if (fast) {
            if (n >= kHigh12) {
                n /= 10;
                ++estimate;
            }
            if (n >= kLow12 && n < kHigh12) {
                digits = static_cast<uint64_t>(n);
                exponent = estimate;
                return;
            }
        }
    }
    // Exact for every double: the C library prints all digits of the binary value.
    char text[840];
    std::snprintf(text, sizeof text, "%.800e", a);
    uint64_t d = static_cast<uint64_t>(text[0] - '0');
    for (int i = 2; i < 13; ++i) d = d * 10 + static_cast<uint64_t>(text[i] - '0');
    digits = d;
    exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
}

}  // namespace

size_t FormatReal(double value, int width, int decimals, char* out) {
    width = std::clamp(width, 0, kMaxRealWidth);
    int d = std::clamp(decimals, 0, kMaxRealDecimals);
    bool negative = std::signbit(value) && value != 0;
    double a = std::fabs(value);

    char body[kRealTextCapacity];
    size_t len = 0;
    if (negative) body[len++] = '-';
    if (!std::isfinite(a)) {
        const char* word = std::isnan(a) ? "NAN" : "INF";
        std::memcpy(body + len, word, 3);
        len += 3;
    } else {
        // The shown value as an integer count of 10^-d: `kept` digits, then zeros.
        uint64_t kept = 0;
        int zeros = 0;
        if (a != 0) {
            uint64_t n;
            int exponent;
            LeadingDigits(a, n, exponent);
            int k = std::min(11, exponent + d);
            if (k >= 0) {
                kept = n / kPow10[12 - k];
                if (n / kPow10[11 - k] % 10 >= 5) ++kept;
                zeros = exponent + d - k;
            }
        }
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + kept % 10);
            kept /= 10;
        } while (kept != 0);
        std::reverse(digits, digits + count);
        if (digits[0] == '0') zeros = 0;  // zero stays one digit
        int total = count + zeros;
        // At least one digit before the point.
        int lead = std::max(0, d + 1 - total);
        int all = lead + total;  // digits in all, the last d after the point
        for (int i = 0; i < all; ++i) {
            if (i == all - d) body[len++] = '.';
            int j = i - lead;
            body[len++] = j < 0 ? '0' : j < count ? digits[j] : '0';
        }
    }
    size_t pad = width > static_cast<int>(len) ? static_cast<size_t>(width) - len : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, body, len);
    return pad + len;
}

}  // namespace console
