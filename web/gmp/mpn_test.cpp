// The web build's stand-in for GMP against GMP itself, natively. The stand-in
// is compiled here under other names (see CMakeLists.txt), so both link into
// one test.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

uint64_t standin_mpn_mul_1(uint64_t* rp, const uint64_t* up, long n, uint64_t v);
int standin_mpn_cmp(const uint64_t* ap, const uint64_t* bp, long n);
size_t standin_mpn_get_str(unsigned char* str, int base, uint64_t* up, long n);

namespace {

static_assert(sizeof(mp_limb_t) == sizeof(uint64_t));

using Limbs = std::vector<uint64_t>;

// Decimal digits as GMP gives them, without the leading zeros it may add.
std::string GmpDigits(Limbs n) {
    std::vector<unsigned char> out(n.size() * 20 + 1);
    size_t length = mpn_get_str(out.data(), 10, reinterpret_cast<mp_limb_t*>(n.data()),
                                static_cast<mp_size_t>(n.size()));
    size_t start = 0;
    while (start + 1 < length && out[start] == 0) ++start;
    std::string digits;
    for (size_t i = start; i < length; ++i) digits.push_back(static_cast<char>('0' + out[i]));
    return digits;
}

std::string StandinDigits(Limbs n) {
    std::vector<unsigned char> out(n.size() * 20 + 1);
    size_t length = standin_mpn_get_str(out.data(), 10, n.data(), static_cast<long>(n.size()));
    std::string digits;
    for (size_t i = 0; i < length; ++i) digits.push_back(static_cast<char>('0' + out[i]));
    return digits;
}

TEST(WebGmp, ProductsOfTheCalculatorsRunAsWithGmp) {
    // 2^49813, 4639! and 999999^2499: the calculators' largest runs, every step
    // compared, and the digits of the result.
    struct Run {
        const char* name;
        int steps;
        uint64_t (*factor)(int step);
    };
    const Run runs[] = {
        {"2^49813", 49813, [](int) -> uint64_t { return 2; }},
        {"4639!", 4639, [](int k) -> uint64_t { return static_cast<uint64_t>(k); }},
        {"999999^2499", 2499, [](int) -> uint64_t { return 999999; }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Limbs gmp{1}, standin{1};
        for (int k = 1; k <= run.steps; ++k) {
            const uint64_t v = run.factor(k);
            const mp_limb_t g_out = mpn_mul_1(reinterpret_cast<mp_limb_t*>(gmp.data()),
                                              reinterpret_cast<const mp_limb_t*>(gmp.data()),
                                              static_cast<mp_size_t>(gmp.size()), v);
            const uint64_t s_out = standin_mpn_mul_1(standin.data(), standin.data(),
                                                     static_cast<long>(standin.size()), v);
            ASSERT_EQ(s_out, g_out) << "step " << k;
            if (g_out != 0) {
                gmp.push_back(g_out);
                standin.push_back(s_out);
            }
        }
        ASSERT_EQ(standin, gmp);
        EXPECT_EQ(StandinDigits(standin), GmpDigits(gmp));
    }
}

TEST(WebGmp, RandomLimbsAndFactorsAsWithGmp) {
    std::mt19937_64 random(20261222);
    for (int round = 0; round < 2000; ++round) {
        const size_t n = 1 + random() % 12;
        Limbs a(n);
        for (uint64_t& limb : a) limb = random();
        // Some limbs and factors at the edges of 32 and 64 bits.
        if (round % 5 == 0) a[random() % n] = ~uint64_t{0};
        if (a.back() == 0) a.back() = 1;
        uint64_t v = random();
        switch (round % 4) {
            case 0:
                v &= 0xFFFFFFFFu;
                break;
            case 1:
                v = ~uint64_t{0} - (v & 3);
                break;
            case 2:
                v >>= random() % 64;
                break;
            default:
                break;
        }
        SCOPED_TRACE("round " + std::to_string(round));
        Limbs g(n), s(n);
        const mp_limb_t g_out =
            mpn_mul_1(reinterpret_cast<mp_limb_t*>(g.data()),
                      reinterpret_cast<const mp_limb_t*>(a.data()), static_cast<mp_size_t>(n), v);
        const uint64_t s_out = standin_mpn_mul_1(s.data(), a.data(), static_cast<long>(n), v);
        ASSERT_EQ(s_out, g_out);
        ASSERT_EQ(s, g);

        Limbs b = a;
        b[random() % n] += (round % 3) - 1;  // one limb one more, one less, or equal
        EXPECT_EQ(standin_mpn_cmp(a.data(), b.data(), static_cast<long>(n)),
                  mpn_cmp(reinterpret_cast<const mp_limb_t*>(a.data()),
                          reinterpret_cast<const mp_limb_t*>(b.data()), static_cast<mp_size_t>(n)));
        ASSERT_EQ(StandinDigits(a), GmpDigits(a));
    }
}

// (2^(64n) + 2) / 3 times 3: every limb's carry runs on to the top, through
// both halves of the number.
TEST(WebGmp, ACarryThroughEveryLimbAsWithGmp) {
    for (size_t n : {1, 2, 3, 4, 7, 8}) {
        SCOPED_TRACE("limbs " + std::to_string(n));
        Limbs a(n, 0x5555555555555555u);
        a[0] += 1;
        Limbs g(n), s(n);
        const mp_limb_t g_out =
            mpn_mul_1(reinterpret_cast<mp_limb_t*>(g.data()),
                      reinterpret_cast<const mp_limb_t*>(a.data()), static_cast<mp_size_t>(n), 3);
        const uint64_t s_out = standin_mpn_mul_1(s.data(), a.data(), static_cast<long>(n), 3);
        EXPECT_EQ(s_out, g_out);
        EXPECT_EQ(s, g);
    }
}

TEST(WebGmp, DigitsAtTheBillionGroups) {
    // The stand-in cuts nine digits at a time, two groups a sweep: values at
    // and around powers of ten keep their inner zeros and no leading ones.
    for (uint64_t v :
         {uint64_t{1}, uint64_t{9}, uint64_t{10}, uint64_t{999999999}, uint64_t{1000000000},
          uint64_t{1000000001}, uint64_t{999999999999999999}, uint64_t{1000000000000000000},
          uint64_t{1000000000000000001}, ~uint64_t{0}}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(StandinDigits({v}), std::to_string(v));
    }
    EXPECT_EQ(StandinDigits({0, 1}), "18446744073709551616");  // 2^64
    // 10^36 and 10^36 + 1: two whole sweeps, the upper one all zeros but a one.
    EXPECT_EQ(StandinDigits({0xb34b9f1000000000, 0xc097ce7bc90715}),
              "1000000000000000000000000000000000000");
    EXPECT_EQ(StandinDigits({0xb34b9f1000000001, 0xc097ce7bc90715}),
              "1000000000000000000000000000000000001");
}

}  // namespace
