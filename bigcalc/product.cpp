#include "bigcalc/product.h"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "bigcalc/digit_store.h"

namespace bigcalc {

namespace {

static_assert(GMP_NUMB_BITS == 64 && GMP_NAIL_BITS == 0, "64-bit limbs");

// Room for any number of MaxDigitPosition digits times one more factor
// (below 10^(MaxDigitPosition + 6), so under 3.3220 bits a digit).
constexpr mp_size_t kLimbCapacity = (MaxDigitPosition + 7) * 33220 / 10000 / 64 + 2;
// mpn_get_str's room: the digits any kLimbCapacity limbs can hold, and one.
constexpr size_t kTextCapacity = kLimbCapacity * 64 * 30103 / 100000 + 2;

mp_limb_t limbs[kLimbCapacity];  // least significant first
mp_size_t limbCount = 0;         // 0 for the number 0
bool inLimbs = false;            // otherwise the number is in DigitStore

// 10^tenExponent exactly, raised only as far as a comparison needs it.
mp_limb_t power[kLimbCapacity];
mp_size_t powerLimbs = 0;
int32_t tenExponent = 0;

// Whether {n, size} (top limb nonzero) is at least 10^k.
bool AtLeastPowerOfTen(const mp_limb_t* n, mp_size_t size, int32_t k) {
    if (k < tenExponent || powerLimbs == 0) {
        power[0] = 1;
        powerLimbs = 1;
        tenExponent = 0;
    }
    while (tenExponent < k) {
        const int32_t by = std::min(k - tenExponent, 19);
        mp_limb_t factor = 1;
        for (int32_t i = 0; i < by; ++i) factor *= 10;
        const mp_limb_t out = mpn_mul_1(power, power, powerLimbs, factor);
        if (out != 0) power[powerLimbs++] = out;
        tenExponent += by;
    }
    if (size != powerLimbs) return size > powerLimbs;
    return mpn_cmp(n, power, size) >= 0;
}

// Decimal digits of {n, size}, top limb nonzero.
//
// With h the top 64 bits and s the bits below them, n lies in
// [h * 2^s, (h + 1) * 2^s), so log10(n) is log10(h) + s * log10(2) to within
// 5e-20. In doubles, with s below 50000, the sum is off by less than 5e-12.
// When it is farther than 1e-9 from a whole number, its floor plus one is the
// count; otherwise n is compared with that power of ten.
int32_t DecimalDigits(const mp_limb_t* n, mp_size_t size) {
    const mp_limb_t top = n[size - 1];
    const int lead = std::countl_zero(top);
    const mp_limb_t high =
        size == 1 || lead == 0 ? top << lead : (top << lead) | (n[size - 2] >> (64 - lead));
    const double below = static_cast<double>(size == 1 ? -lead : (size - 1) * 64 - lead);
    constexpr double kLog10Of2 = 0.30102999566398119521;
    const double log = std::log10(static_cast<double>(high)) + below * kLog10Of2;
    const double whole = std::round(log);
    if (std::fabs(log - whole) > 1e-9) return static_cast<int32_t>(log) + 1;
    const int32_t k = static_cast<int32_t>(whole);
    return AtLeastPowerOfTen(n, size, k) ? k + 1 : k;
}

// A bit length below that of 10^DigitCount, so a number with fewer bits has
// no more digits than DigitCount: floor(k * log2(10)) + 1 for k = DigitCount,
// with a margin far beyond the error of the doubles.
int64_t fewerDigitsBelowBits = 0;

void NoteDigitCount() {
    constexpr double kLog2Of10 = 3.32192809488736234787;
    fewerDigitsBelowBits = static_cast<int64_t>(DigitCount * kLog2Of10 - 1e-6) + 1;
}

// The step in limbs, for factors 0 to MaxDesignFactor: one multiplication of
// the whole number (GMP's mpn_mul_1), then its exact digit count, which a
// number too short for 10^DigitCount does not need. A factor of 0 leaves the
// number 0 and the count where it was, as the passes do; the count of a
// growing number is its digits.
void LimbStep(mp_limb_t factor) {
    if (factor == 0) limbCount = 0;
    if (limbCount == 0 || factor == 1) return;
    const mp_limb_t out = mpn_mul_1(limbs, limbs, limbCount, factor);
    if (out != 0) limbs[limbCount++] = out;
    const int64_t bits = limbCount * 64 - std::countl_zero(limbs[limbCount - 1]);
    if (bits < fewerDigitsBelowBits) return;
    DigitCount = std::max(DigitCount, DecimalDigits(limbs, limbCount));
    NoteDigitCount();
}

bool InDesignRange(int32_t factor) { return factor >= 0 && factor <= MaxDesignFactor; }

}  // namespace

void StartProduct() {
    ResetDigitStore();
    limbs[0] = 1;
    limbCount = 1;
    inLimbs = true;
    NoteDigitCount();
}

bool ProductStepFitsNearTheBound(int32_t factor) {
    // Past StepFits only a step from MaxDigitPosition - CarryGuard digits can fit:
    // one that leaves at most MaxDigitPosition.
    if (!inLimbs || !InDesignRange(factor) || DigitCount != MaxDigitPosition - CarryGuard)
        return false;
    if (limbCount == 0 || factor == 0) return true;
    mp_limb_t next[kLimbCapacity];
    mp_size_t size = limbCount;
    const mp_limb_t out = mpn_mul_1(next, limbs, limbCount, static_cast<mp_limb_t>(factor));
    if (out != 0) next[size++] = out;
    return !AtLeastPowerOfTen(next, size, MaxDigitPosition);
}

void ProductStep(int32_t factor) {
    if (inLimbs && InDesignRange(factor)) {
        LimbStep(static_cast<mp_limb_t>(factor));
        return;
    }
    StoreProductDigits();
    inLimbs = false;
    Step(factor);
}

void StoreProductDigits() {
    if (!inLimbs) return;
    DigitStore.fill(0);
    if (limbCount == 0) return;
    // mpn_get_str overwrites its input, and may lead with zeros.
    static mp_limb_t scratch[kLimbCapacity + 1];
    static unsigned char digits[kTextCapacity];
    std::copy_n(limbs, limbCount, scratch);
    const size_t length = mpn_get_str(digits, 10, scratch, limbCount);
    for (size_t j = 1; j <= length && j <= static_cast<size_t>(DigitCount); ++j)
        DigitStore[j] = digits[length - j];
}

}  // namespace bigcalc
