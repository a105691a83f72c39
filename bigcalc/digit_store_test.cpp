// The run's product against an exact oracle (GMP) and against the plain
// two-pass step, and the store's bound.
#include "bigcalc/digit_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bigcalc/product.h"
#include "tests/support/calculator_fixture.h"

namespace {

using bigcalc::DigitCount;
using bigcalc::DigitStore;
using bigcalc::testing::ExactFactorial;
using bigcalc::testing::ExactPower;

// The number as the listing shows it: each position's decimal text, top first.
std::string StoreText() {
    // A position outside 0 to 9 adds a minus sign or further digits, so the text becomes longer
    // than DigitCount and the comparison fails.
    std::string text;
    for (int32_t j = DigitCount; j >= 1; --j) text += std::to_string(DigitStore[j]);
    return text;
}

// Where two long digit texts first differ, for a readable failure.
testing::AssertionResult SameDigits(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    // When one text is the beginning of the other, i stops at the shorter length and the reported
    // digit is the one after it.
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at digit " << i + 1;
}

// A carry adds to whatever the next position already holds, so leftovers above the count would
// corrupt later steps. The scan stops at the first nonzero position instead of reporting
// thousands.
void ExpectCleanAbove() {
    EXPECT_EQ(DigitStore[0], 0);
    for (int32_t j = DigitCount + 1; j <= bigcalc::MaxDigitPosition; ++j) {
        if (DigitStore[j] != 0) {
            ADD_FAILURE() << "position " << j << " above the count holds " << DigitStore[j];
            return;
        }
    }
}

TEST(DigitStore, ResetLeavesTheNumberOne) {
    // Wrong values everywhere, position 0 included, show that the reset clears the whole array and
    // not just the positions in use.
    DigitStore.fill(-3);
    DigitCount = 77;
    bigcalc::ResetDigitStore();
    EXPECT_EQ(DigitCount, 1);
    EXPECT_EQ(DigitStore[1], 1);
    ExpectCleanAbove();
}

// A calculation as the run makes it: factors `first`, then 1, 2, ..., steps
// (factorial) or base in every step.
struct ExactRun {
    const char* name;
    // 999999, 101 and 9901 multiply to 10^12 - 1, because 101 * 9901 is 1000001. That factor is
    // split since it lies above MaxDesignFactor and would take the number out of the limbs.
    std::vector<int32_t> first;
    bool factorial;
    uint32_t base;
    int32_t steps;
    bool storeFull;  // the next step would cross the store's bound
};

// StepFits allows any step from up to 14994 digits. From exactly 14995 the size of the product
// decides, and from 14996 on no step is allowed, so the long runs end around these counts.
const ExactRun kExactRuns[] = {
    {"2^10", {}, false, 2, 10, false},
    {"0^5", {}, false, 0, 5, false},
    {"1^1000", {}, false, 1, 1000, false},
    {"10^1", {}, false, 10, 1, false},
    {"1000000^3", {}, false, 1000000, 3, false},
    {"999999^4", {}, false, 999999, 4, false},
    {"80 digits: 2^263", {}, false, 2, 263, false},
    {"81 digits: 2^266", {}, false, 2, 266, false},
    {"25!", {}, true, 0, 25, false},
    {"100!", {}, true, 0, 100, false},
    {"1000!", {}, true, 0, 1000, false},
    {"999999^2499", {}, false, 999999, 2499, false},
    {"2^49813, 14996 digits", {}, false, 2, 49813, true},
    {"4639!, 14997 digits", {}, true, 0, 4639, true},
    {"999999^2500, 15000 digits", {}, false, 999999, 2500, true},
    {"128^7117: last step from 14995 digits", {}, false, 128, 7117, true},
    {"1000000^2499: next step from 14995 would need 15001", {}, false, 1000000, 2499, true},
    // Every count a power of ten itself, or just below one, up to the bound.
    {"10^14995", {}, false, 10, 14995, true},
    {"(10^12 - 1) * 10^14984", {999999, 101, 9901}, false, 10, 14984, true},
    {"(10^12 - 1) * 0", {999999, 101, 9901}, false, 0, 3, false},
};

// The digits of v, counted exactly against powers of ten.
struct ExactCount {
    mpz_t v, tenToCount;
    int32_t count = 1;  // never falls, as DigitCount
    ExactCount() {
        mpz_init_set_ui(v, 1);
        mpz_init_set_ui(tenToCount, 10);
    }
    // The struct owns two GMP numbers; a member-by-member copy would clear them twice, so it must
    // not be copied.
    ~ExactCount() {
        mpz_clear(v);
        mpz_clear(tenToCount);
    }
    void Multiply(uint32_t factor) {
        mpz_mul_ui(v, v, factor);
        // Keeps tenToCount equal to 10^count and above v. From 9 times 1000000 the loop runs six
        // times and count goes from 1 to 7; a factor of 0 leaves count alone.
        while (mpz_cmp(v, tenToCount) >= 0) {
            ++count;
            mpz_mul_ui(tenToCount, tenToCount, 10);
        }
    }
};

TEST(Product, StepsGiveTheExactCountAndResultUpToTheBound) {
    for (const ExactRun& run : kExactRuns) {
        SCOPED_TRACE(run.name);
        std::vector<int32_t> factors = run.first;
        // One factor more than the run multiplies: the last is only offered to ProductStepFits, to
        // see whether the run ended at the bound.
        for (int32_t k = 1; k <= run.steps + 1; ++k)
            factors.push_back(run.factorial ? k : static_cast<int32_t>(run.base));
        bigcalc::StartProduct();
        ExactCount exact;
        for (size_t i = 0; i + 1 < factors.size(); ++i) {
            ASSERT_TRUE(bigcalc::ProductStepFits(factors[i]))
                << "step " << i + 1 << " from " << DigitCount << " digits";
            bigcalc::ProductStep(factors[i]);
            exact.Multiply(static_cast<uint32_t>(factors[i]));
            ASSERT_EQ(DigitCount, exact.count) << "after step " << i + 1;
        }
        EXPECT_EQ(bigcalc::ProductStepFits(factors.back()), !run.storeFull);
        // Until this call the digits exist only in the limbs, and DigitStore still holds what
        // StartProduct left there.
        bigcalc::StoreProductDigits();
        std::string expected = bigcalc::testing::MpzText(exact.v);
        // GMP writes zero as one digit, but the count never falls: after 10^12 - 1 times 0 the
        // store shows twelve zeros.
        if (expected == "0") expected.assign(static_cast<size_t>(exact.count), '0');
        EXPECT_TRUE(SameDigits(StoreText(), expected));
        ExpectCleanAbove();
        // PowerDigits takes bases from 2, and only a run without leading factors is a pure power
        // that these functions can be asked about.
        if (run.first.empty() && !run.factorial && run.base >= 2) {
            EXPECT_EQ(bigcalc::PowerDigits(run.base, run.steps),
                      static_cast<int64_t>(expected.size()));
            EXPECT_TRUE(bigcalc::PowerFits(run.base, run.steps));
            EXPECT_EQ(bigcalc::PowerFits(run.base, run.steps + 1), !run.storeFull);
        }
    }
    EXPECT_EQ(bigcalc::MaxFactorialArgument, 4639);
    EXPECT_EQ(ExactFactorial(4639).size(), 14997u);
    EXPECT_EQ(ExactPower(2, 49813).size(), 14996u);
}

// The plain passes (Step) from the number 1 over these factors: the count
// after every step, and the store at the end.
struct PlainRun {
    std::vector<int32_t> counts;
    std::array<int32_t, bigcalc::MaxDigitPosition + 1> store;
};

PlainRun StepsOf(const std::vector<int32_t>& factors) {
    PlainRun run;
    bigcalc::ResetDigitStore();
    for (const int32_t factor : factors) {
        bigcalc::Step(factor);
        run.counts.push_back(DigitCount);
    }
    run.store = DigitStore;
    return run;
}

// The product over the same factors leaves what the plain passes leave.
void ExpectProductAsPlain(const std::vector<int32_t>& factors) {
    // Both ways work on the same DigitStore and DigitCount, so the plain run must be finished and
    // copied before StartProduct resets them.
    const PlainRun plain = StepsOf(factors);
    bigcalc::StartProduct();
    for (size_t i = 0; i < factors.size(); ++i) {
        bigcalc::ProductStep(factors[i]);
        ASSERT_EQ(DigitCount, plain.counts[i]) << "after step " << i + 1;
    }
    bigcalc::StoreProductDigits();
    // Compares the whole array, so leftovers above the count are found too. A failed ASSERT leaves
    // only this helper, and the caller goes on with its next sequence.
    for (int32_t j = 0; j <= bigcalc::MaxDigitPosition; ++j) {
        ASSERT_EQ(DigitStore[j], plain.store[j]) << "position " << j;
    }
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct FactorSequence {
    const char* name;
    std::vector<int32_t> factors;
};

// The first factor outside 0 to 1000000 moves the number into DigitStore for good: in "the range,
// then beyond it" four steps run in limbs, 1000001 converts, and even 9 and 999999 then go through
// Step.
const FactorSequence kSequences[] = {
    {"design range", {7, 999999, 1000000, 1, 10, 123456, 3, 999999, 2}},
    {"zero then more", {0, 5, 9, 1000000}},
    {"zero after many digits", {999999, 999999, 999999, 0, 7, 1000000}},
    {"just above the range", {1000001, 1000001, 1000001, 1000001, 3}},
    {"the range, then beyond it", {999999, 123456, 1000000, 7, 1000001, 9, 999999}},
    {"products past 2^31", {214748365, 214748365, 214748365, 9}},
    {"largest factor", {kMax, kMax, kMax, 2}},
    {"negative factors", {-7, -7, -7, 3, -1, 12}},
    {"smallest factor", {kMin, 3, kMin, 1}},
    {"mixed", {12, -1, 999999, kMax, 5, 1000000}},
};

TEST(Product, StepsLeaveWhatThePlainPassesLeaveForEveryFactor) {
    for (const FactorSequence& seq : kSequences) {
        SCOPED_TRACE(seq.name);
        ExpectProductAsPlain(seq.factors);
    }
}

TEST(Product, StepsLeaveWhatThePlainPassesLeaveOnRandomNumbers) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int32_t> designFactor(0, bigcalc::MaxDesignFactor);
    // Sixty factors of at most 10^6 give at most 361 digits, so these rounds need no check against
    // the store's bound.
    std::uniform_int_distribution<int32_t> length(1, 60);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<int32_t> factors;
        const int steps = length(random);
        for (int i = 0; i < steps; ++i) {
            int32_t factor = designFactor(random);
            if (factor == 0) factor = 1;  // keep the number alive while building it
            // Every tenth round ends on an edge of the design range, alternately 0 and
            // MaxDesignFactor.
            if (i + 1 == steps && round % 10 == 0)
                factor = round % 20 == 0 ? 0 : bigcalc::MaxDesignFactor;
            factors.push_back(factor);
        }
        ExpectProductAsPlain(factors);
    }
}

// The decision whether a power fits rests on the digit count of base^k next
// to the counts 14995 and 15000. It is exact when no k * log10(base) lies so
// near a whole number that long double could fall on the wrong side.
TEST(DigitStore, PowerDigitsIsExactNearTheBound) {
    double nearest = 1;
    int32_t nearestBase = 0, nearestExponent = 0;
    for (int32_t base = 2; base <= bigcalc::MaxDesignFactor; ++base) {
        int32_t b = base;
        while (b % 10 == 0) b /= 10;
        if (b == 1) continue;  // powers of ten are counted exactly
        const long double lg = std::log10(static_cast<long double>(base));
        for (const int32_t digits : {14995, 15000}) {
            // The exponents on both sides of the crossing are k0 and k0 + 1; k0 - 1 covers a
            // quotient rounded up. For base 2 and 14995, k0 is 49812: that power has 14995 digits,
            // the next 14996.
            const int32_t k0 = static_cast<int32_t>(digits / lg);
            for (int32_t k = k0 - 1; k <= k0 + 1; ++k) {
                const double distance = static_cast<double>(std::fabs(k * lg - digits));
                if (distance < nearest) {
                    nearest = distance;
                    nearestBase = base;
                    nearestExponent = k;
                }
            }
        }
    }
    SCOPED_TRACE("nearest: " + std::to_string(nearestBase) + "^" + std::to_string(nearestExponent));
    // Near 15000 neighbouring doubles are about 1.8e-12 apart, so this margin is ample even where
    // long double is no wider than double. The closest case is then also counted by GMP.
    EXPECT_GT(nearest, 1e-9);
    EXPECT_EQ(bigcalc::PowerDigits(nearestBase, nearestExponent),
              static_cast<int64_t>(ExactPower(nearestBase, nearestExponent).size()));
}

TEST(DigitStore, PowerFitsRefusesWhatTheStoreCannotReach) {
    struct Case {
        int32_t base, exponent;
        bool fits;
    };
    // The path matters, not just the size: 3^31430 and 9^15715 are the same number of 14996
    // digits. Steps of 3 already have 14996 digits before the last one and are refused, while the
    // last step of 9 starts from 14995 and fits.
    const Case cases[] = {
        {0, kMax, true},      {1, kMax, true},       {2, 49813, true},      {2, 49814, false},
        {10, 14995, true},    {10, 14996, false},    {1000000, 2499, true}, {1000000, 2500, false},
        {999999, 2500, true}, {999999, 2501, false}, {2, kMax, false},      {1000000, kMax, false},
        {3, 31429, true},     {3, 31430, false},     {9, 15715, true},      {9, 15716, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.base) + "^" + std::to_string(c.exponent));
        EXPECT_EQ(bigcalc::PowerFits(c.base, c.exponent), c.fits);
    }
}

}  // namespace
