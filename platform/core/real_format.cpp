#include "platform/core/real_format.h"

#include <algorithm>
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

u128 Pow10(int n) { return n < 20 ? u128{kPow10[n]} : u128{kPow10[19]} * kPow10[n - 19]; }

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t kLow12 = 100000000000ULL;    // 10^11
constexpr uint64_t kHigh12 = 1000000000000ULL;  // 10^12

// The first 12 significant digits of a (> 0, finite), cut off, as an integer
// in [10^11, 10^12), and the decimal exponent: a = 0.d1d2... * 10^exponent.
void LeadingDigits(double a, uint64_t& digits, int& exponent) {
    uint64_t bits = __builtin_bit_cast(uint64_t, a);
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

// x = floor(a * 10^(d+1)) when that is exact with one 128-bit product and
// below 10^12 (so at most 11 digits reach the last decimal shown).
inline bool FastScaled(double a, int d, uint64_t& x) {
    if (d > 17) return false;
    uint64_t bits = __builtin_bit_cast(uint64_t, a);
    int biased = static_cast<int>(bits >> 52);
    if (biased == 0 || biased >= 1075) return false;  // subnormal, or a >= 2^52
    int shift = 1075 - biased;
    if (shift >= 128) return false;
    uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    u128 scaled = (u128{m} * kPow10[d + 1]) >> shift;
    if (scaled >= kHigh12) return false;
    x = static_cast<uint64_t>(scaled);
    return true;
}

// The decimal digits of value (at least one), right to left ending before q;
// returns where they begin.
template <typename Unsigned>
inline char* IntegerDigits(Unsigned value, char* q) {
    while (value >= 100) {
        q -= 2;
        std::memcpy(q, kPairs + value % 100 * 2, 2);
        value /= 100;
    }
    if (value >= 10) {
        q -= 2;
        std::memcpy(q, kPairs + value * 2, 2);
    } else {
        *--q = static_cast<char>('0' + value);
    }
    return q;
}

// The text of kept / 10^d (kept < 10^9, d <= 8) with its sign and blanks, as
// the general path below makes it, straight into out.
inline size_t ShortText(uint32_t kept, int d, bool negative, int width, char* out) {
    // At most 12 characters end at text + 24, so 24 bytes from their start stay inside.
    char text[48];
    char* const end = text + 24;
    char* q = end;
    int fraction = d;
    for (; fraction >= 2; fraction -= 2) {
        q -= 2;
        std::memcpy(q, kPairs + kept % 100 * 2, 2);
        kept /= 100;
    }
    if (fraction != 0) {
        *--q = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    if (d > 0) *--q = '.';
    q = IntegerDigits(kept, q);
    if (negative) *--q = '-';
    const int len = static_cast<int>(end - q);
    const int pad = width > len ? width - len : 0;
    if (pad > 0) std::memset(out, ' ', static_cast<size_t>(pad));
    std::memcpy(out + pad, q, 24);  // the capacity leaves room past the text
    return static_cast<size_t>(pad + len);
}

// Every other value: out of line, so that the short path needs no frame for it.
[[gnu::noinline]] size_t LongText(double value, int width, int decimals, char* out) {
    const int d = std::clamp(decimals, 0, kMaxRealDecimals);
    const bool negative = std::signbit(value) && value != 0;
    const double a = std::fabs(value);

    // The shown value as an integer count of 10^-d: `kept` digits, then zeros.
    uint64_t kept = 0;
    int zeros = 0;
    uint64_t x;
    if (a != 0 && FastScaled(a, d, x)) {
        // Fewer than 12 digits up to the last decimal shown: the cut at 12
        // digits cannot matter, and x = a * 10^(d+1) cut off decides it all.
        kept = (x + 5) / 10;
    } else if (!std::isfinite(a)) {
        const char* word = std::isnan(a) ? "NAN" : "INF";
        size_t len = negative ? 4 : 3;
        size_t pad = width > static_cast<int>(len) ? static_cast<size_t>(width) - len : 0;
        std::memset(out, ' ', pad);
        if (negative) out[pad] = '-';
        std::memcpy(out + pad + (negative ? 1 : 0), word, 3);
        return pad + len;
    } else if (a != 0) {
        uint64_t n;
        int exponent;
        LeadingDigits(a, n, exponent);
        int k = std::min(11, exponent + d);
        if (k >= 0) {
            kept = n / kPow10[12 - k];
            if (n / kPow10[11 - k] % 10 >= 5) ++kept;
            zeros = kept != 0 ? exponent + d - k : 0;
        }
    }
    // The digits of kept, then `zeros` zeros, right to left into scratch, and
    // zeros in front so that one precedes the point.
    char scratch[kRealTextCapacity];
    char* const end = scratch + sizeof scratch;
    char* q = end - zeros;
    if (zeros > 0) std::memset(q, '0', static_cast<size_t>(zeros));
    q = IntegerDigits(kept, q);
    while (end - q < d + 1) *--q = '0';
    const int total = static_cast<int>(end - q);

    const size_t len = (negative ? 1u : 0u) + static_cast<size_t>(total) + (d > 0 ? 1u : 0u);
    const size_t pad = width > static_cast<int>(len) ? static_cast<size_t>(width) - len : 0;
    for (size_t i = 0; i < pad; ++i) out[i] = ' ';
    char* p = out + pad;
    if (negative) *p++ = '-';
    for (const char* stop = end - d; q < stop;) *p++ = *q++;
    if (d > 0) {
        *p++ = '.';
        while (q < end) *p++ = *q++;
    }
    return pad + len;
}

}  // namespace

size_t FormatReal(double value, int width, int decimals, char* out) {
    width = std::clamp(width, 0, kMaxRealWidth);
    // Few digits up to the last decimal shown (progress values and the like).
    uint64_t x;
    if (decimals >= 0 && decimals <= 8 && FastScaled(std::fabs(value), decimals, x) &&
        x < 10'000'000'000ULL) {
        return ShortText(static_cast<uint32_t>((x + 5) / 10), decimals, std::signbit(value), width,
                         out);
    }
    return LongText(value, width, decimals, out);
}

}  // namespace console
