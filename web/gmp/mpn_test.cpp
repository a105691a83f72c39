// The web build's stand-in for GMP against GMP itself, natively. The stand-in
// is compiled here under other names (see CMakeLists.txt), so both link into
// one test.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "decimal.h"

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

TEST(WebGmp, DigitsAtGroupsOfNineAndPowersOfTen) {
    // Groups of nine digits: values at and around powers of ten keep their
    // inner zeros and gain no leading ones.
    for (uint64_t v :
         {uint64_t{1}, uint64_t{9}, uint64_t{10}, uint64_t{999999999}, uint64_t{1000000000},
          uint64_t{1000000001}, uint64_t{999999999999999999}, uint64_t{1000000000000000000},
          uint64_t{1000000000000000001}, ~uint64_t{0}}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(StandinDigits({v}), std::to_string(v));
    }
    EXPECT_EQ(StandinDigits({0, 1}), "18446744073709551616");  // 2^64
    // 10^k - 1, 10^k and 10^k + 1 up to the calculators' size: runs of nines
    // and zeros across every cut between the pieces.
    Limbs power{1};
    for (int k = 1; k <= 15010; ++k) {
        const mp_limb_t out = mpn_mul_1(reinterpret_cast<mp_limb_t*>(power.data()),
                                        reinterpret_cast<const mp_limb_t*>(power.data()),
                                        static_cast<mp_size_t>(power.size()), 10);
        if (out != 0) power.push_back(out);
        if (k % 97 != 0 && k < 15000) continue;
        SCOPED_TRACE("10^" + std::to_string(k));
        Limbs below = power, above = power;
        size_t i = 0;
        while (below[i] == 0) below[i++] = ~uint64_t{0};
        below[i] -= 1;
        if (below.back() == 0) below.pop_back();
        above[0] += 1;
        std::string digits(k + 1, '0');
        digits.front() = '1';
        ASSERT_EQ(StandinDigits(power), digits);
        digits.back() = '1';
        ASSERT_EQ(StandinDigits(above), digits);
        ASSERT_EQ(StandinDigits(below), std::string(k, '9'));
    }
}

TEST(WebGmp, DigitsOfRandomAndExtremeNumbersOfEverySizeAsWithGmp) {
    // Sizes up to past the calculators' largest (about 780 limbs), many of
    // them at the cuts between pieces (powers of two times 8 limbs), with
    // random limbs, all ones (2^(64n) - 1) and a single top bit.
    std::vector<size_t> sizes;
    for (size_t n = 1; n <= 40; ++n) sizes.push_back(n);
    for (size_t cut = 8; cut <= 1024; cut *= 2) {
        for (size_t n : {cut - 1, cut, cut + 1, cut + cut / 2}) sizes.push_back(n);
    }
    std::mt19937_64 random(15000);
    for (int i = 0; i < 60; ++i) sizes.push_back(1 + random() % 900);
    for (size_t n : sizes) {
        SCOPED_TRACE("limbs " + std::to_string(n));
        Limbs a(n);
        for (uint64_t& limb : a) limb = random();
        a.back() |= 1;
        ASSERT_EQ(StandinDigits(a), GmpDigits(a));
        Limbs ones(n, ~uint64_t{0});
        ASSERT_EQ(StandinDigits(ones), GmpDigits(ones));
        Limbs top(n, 0);
        top.back() = uint64_t{1} << 63;
        ASSERT_EQ(StandinDigits(top), GmpDigits(top));
    }
}

// Groups of nine digits (least significant first) as decimal text.
std::string GroupsText(const std::vector<uint32_t>& groups) {
    std::string text;
    for (size_t i = groups.size(); i-- > 0;) {
        const std::string group = std::to_string(groups[i]);
        text += std::string(9 - group.size(), '0') + group;
    }
    const size_t lead = text.find_first_not_of('0');
    return lead == std::string::npos ? "0" : text.substr(lead);
}

TEST(WebGmp, ProductsInGroupsOfNineDigitsAsWithGmp) {
    // Factors from one group to past the longest the conversion multiplies,
    // near and far apart in length, with random groups and with every group
    // 999999999 (the largest sums in a column).
    std::mt19937_64 random(999999999);
    const size_t lengths[] = {1,  2,  3,  17,  18,  19,  20,  35,  36,  37,
                              53, 54, 55, 108, 109, 110, 150, 300, 575, 1100};
    for (size_t na : lengths) {
        for (size_t nb : lengths) {
            for (bool nines : {false, true}) {
                SCOPED_TRACE(std::to_string(na) + " by " + std::to_string(nb) +
                             (nines ? ", nines" : ""));
                std::vector<uint32_t> a(na, 999999999), b(nb, 999999999), r(na + nb);
                if (!nines) {
                    for (uint32_t& g : a) g = static_cast<uint32_t>(random() % 1000000000);
                    for (uint32_t& g : b) g = static_cast<uint32_t>(random() % 1000000000);
                }
                web_gmp::MultiplyGroups(r.data(), a.data(), na, b.data(), nb);
                mpz_t x, y;
                mpz_init_set_str(x, GroupsText(a).c_str(), 10);
                mpz_init_set_str(y, GroupsText(b).c_str(), 10);
                mpz_mul(x, x, y);
                std::vector<char> expected(mpz_sizeinbase(x, 10) + 2);
                mpz_get_str(expected.data(), 10, x);
                mpz_clear(x);
                mpz_clear(y);
                ASSERT_EQ(GroupsText(r), expected.data());
            }
        }
    }
}

}  // namespace
