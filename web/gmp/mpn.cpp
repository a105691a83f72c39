#include "gmp.h"

namespace {

constexpr uint64_t kLow = 0xFFFFFFFFu;

// One limb of a product with a factor v below 2^32: a product of 32-bit words
// a half limb, which holds the carry too.
inline uint64_t MulHalves(uint64_t a, uint64_t v, uint64_t& carry) {
    const uint64_t low = (a & kLow) * v + carry;
    const uint64_t high = (a >> 32) * v + (low >> 32);
    carry = high >> 32;
    return (low & kLow) | high << 32;
}

}  // namespace

// Products in 32-bit halves: WebAssembly multiplies 64 by 64 bits into 64 only.
mp_limb_t mpn_mul_1(mp_limb_t* rp, const mp_limb_t* up, mp_size_t n, mp_limb_t v) {
    const uint64_t v0 = v & kLow, v1 = v >> 32;
    if (v1 == 0) {
        // A factor below 2^32 (every factor of the calculators). The carry
        // chain is what limits a step, so the lower and upper halves of the
        // number run as two chains side by side; the lower half's carry is
        // then added in where the upper half starts.
        const mp_size_t half = n / 2;
        uint64_t lowCarry = 0, highCarry = 0;
        for (mp_size_t i = 0; i < half; ++i) {
            const uint64_t a = up[i], b = up[half + i];
            rp[i] = MulHalves(a, v0, lowCarry);
            rp[half + i] = MulHalves(b, v0, highCarry);
        }
        if (n % 2 != 0) rp[n - 1] = MulHalves(up[n - 1], v0, highCarry);
        for (mp_size_t i = half; lowCarry != 0 && i < n; ++i) {
            rp[i] += lowCarry;
            lowCarry = rp[i] < lowCarry ? 1 : 0;
        }
        return highCarry + lowCarry;
    }
    uint64_t carry = 0;
    for (mp_size_t i = 0; i < n; ++i) {
        const uint64_t a0 = up[i] & kLow, a1 = up[i] >> 32;
        const uint64_t p00 = a0 * v0, p01 = a0 * v1, p10 = a1 * v0, p11 = a1 * v1;
        const uint64_t mid = (p00 >> 32) + (p01 & kLow) + (p10 & kLow);
        uint64_t low = (p00 & kLow) | mid << 32;
        uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
        low += carry;
        high += low < carry;
        rp[i] = low;
        carry = high;
    }
    return carry;
}

int mpn_cmp(const mp_limb_t* ap, const mp_limb_t* bp, mp_size_t n) {
    for (mp_size_t i = n; i-- > 0;) {
        if (ap[i] != bp[i]) return ap[i] > bp[i] ? 1 : -1;
    }
    return 0;
}
