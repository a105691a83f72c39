#include "bigcalc/digit_store.h"

#include <cmath>

namespace bigcalc {

std::array<int32_t, MaxDigitPosition + 1> DigitStore;
int32_t DigitCount = 1;

namespace {

// True while every position holds a digit 0 to 9 and those above DigitCount
// hold 0, as ResetDigitStore and steps with factors up to MaxDesignFactor
// leave it. Only then may the fused step run.
bool storeHoldsDigits = false;

bool FusedStepApplies(int32_t factor) {
    return storeHoldsDigits && factor >= 0 && factor <= MaxDesignFactor;
}

// The carry that leaves position DigitCount when every position holds a digit
// and the factor is at most MaxDesignFactor: below the factor, so at most six
// digits. The multiply and carry passes then amount to one ascending pass with
// the carry in a register: every value is non-negative, so "leave 0 to 9
// alone" is the same as carrying 0.
//
// Three digits at a time halve the chain of dependent divisions that bounds
// the speed: a chunk is at most 999, so chunk * factor + carry stays below
// 1000 * factor <= 10^9 and fits 32 bits unsigned.
template <bool kWrite>
uint32_t FusedCarryOut(uint32_t factor) {
    int32_t* d = DigitStore.data();
    const int32_t n = DigitCount;
    uint32_t carry = 0;
    int32_t j = 1;
    for (; j + 2 <= n; j += 3) {
        const uint32_t chunk = static_cast<uint32_t>(d[j]) + 10u * static_cast<uint32_t>(d[j + 1]) +
                               100u * static_cast<uint32_t>(d[j + 2]);
        const uint32_t v = chunk * factor + carry;
        carry = v / 1000u;
        if constexpr (kWrite) {
            const uint32_t r = v - carry * 1000u;
            const uint32_t tens = r / 10u;
            const uint32_t hundreds = r / 100u;
            d[j] = static_cast<int32_t>(r - tens * 10u);
            d[j + 1] = static_cast<int32_t>(tens - hundreds * 10u);
            d[j + 2] = static_cast<int32_t>(hundreds);
        }
    }
    for (; j <= n; ++j) {
        const uint32_t v = static_cast<uint32_t>(d[j]) * factor + carry;
        carry = v / 10u;
        if constexpr (kWrite) d[j] = static_cast<int32_t>(v - carry * 10u);
    }
    return carry;
}

int DecimalLength(uint32_t value) {
    int length = 0;
    for (; value != 0; value /= 10u) ++length;
    return length;
}

}  // namespace

void ResetDigitStore() {
    DigitStore.fill(0);
    DigitCount = 1;
    DigitStore[1] = 1;
    storeHoldsDigits = true;
}

void MultiplyPass(int32_t factor) {
    const uint32_t m = static_cast<uint32_t>(factor);
    for (int32_t j = 1; j <= DigitCount; ++j) {
        DigitStore[j] = static_cast<int32_t>(static_cast<uint32_t>(DigitStore[j]) * m);
    }
    storeHoldsDigits = false;  // until a reset: positions may now exceed 9
}

void CarryPass() {
    const int32_t carryLimit = DigitCount + CarryGuard;
    for (int32_t j = 1; j <= carryLimit; ++j) {
        if (DigitStore[j] > 9) {
            const int32_t carry = DigitStore[j] / 10;
            DigitStore[j + 1] = static_cast<int32_t>(static_cast<uint32_t>(DigitStore[j + 1]) +
                                                     static_cast<uint32_t>(carry));
            DigitStore[j] -= carry * 10;
            if (j == DigitCount) ++DigitCount;
        }
    }
}

void Step(int32_t factor) {
    if (!FusedStepApplies(factor)) {
        MultiplyPass(factor);
        CarryPass();
        return;
    }
    uint32_t carry = FusedCarryOut<true>(static_cast<uint32_t>(factor));
    // The carry pass spreads the carry over the zeros above the top digit,
    // and the count follows each carry out of the current top.
    while (carry != 0) {
        ++DigitCount;
        DigitStore[DigitCount] = static_cast<int32_t>(carry % 10u);
        carry /= 10u;
    }
}

bool StepFitsNearTheBound(int32_t factor) {
    // A step from d digits reads up to position d + 5 and writes d + 6 only
    // when the number grows to d + 6 digits.
    if (DigitCount + CarryGuard + 1 <= MaxDigitPosition) return true;
    if (DigitCount + CarryGuard > MaxDigitPosition) return false;
    if (!FusedStepApplies(factor)) return false;
    const uint32_t carry = FusedCarryOut<false>(static_cast<uint32_t>(factor));
    return DigitCount + DecimalLength(carry) <= MaxDigitPosition;
}

int64_t PowerDigits(int32_t base, int32_t exponent) {
    if (base <= 1 || exponent <= 0) return 1;
    int powerOfTen = 0;
    int32_t b = base;
    while (b % 10 == 0) {
        b /= 10;
        ++powerOfTen;
    }
    if (b == 1) return static_cast<int64_t>(powerOfTen) * exponent + 1;
    // For no other base does exponent * log10(base) come closer than 3e-6 to
    // the digit counts that decide the store's bound (the tests scan every
    // base), far more than the error of log10l.
    const long double x =
        static_cast<long double>(exponent) * std::log10(static_cast<long double>(base));
    return static_cast<int64_t>(std::floor(x)) + 1;
}

bool PowerFits(int32_t base, int32_t exponent) {
    if (base <= 1) return true;  // the number stays 0 or 1
    // Digits only grow, so the last step is the one that reaches furthest:
    // it starts from the digits of base^(exponent-1).
    const int64_t last = MaxDigitPosition - CarryGuard;
    return PowerDigits(base, exponent - 1) <= last &&
           PowerDigits(base, exponent) <= MaxDigitPosition;
}

}  // namespace bigcalc
