#include "bigcalc/digit_store.h"

#include <cmath>

namespace bigcalc {

std::array<int32_t, MaxDigitPosition + 1> DigitStore;
int32_t DigitCount = 1;

void ResetDigitStore() {
    DigitStore.fill(0);
    DigitCount = 1;
    DigitStore[1] = 1;
}

void MultiplyPass(int32_t factor) {
    const uint32_t m = static_cast<uint32_t>(factor);
    for (int32_t j = 1; j <= DigitCount; ++j) {
        DigitStore[j] = static_cast<int32_t>(static_cast<uint32_t>(DigitStore[j]) * m);
    }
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
    MultiplyPass(factor);
    CarryPass();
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
