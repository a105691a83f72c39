// The web build's stand-in for GMP, which Emscripten does not provide: the
// low-level functions the calculators use, with GMP's types and meaning
// (64-bit limbs, least significant first).
#pragma once

#include <cstddef>
#include <cstdint>

using mp_limb_t = uint64_t;
using mp_size_t = long;

#define GMP_NUMB_BITS 64
#define GMP_NAIL_BITS 0

// {rp, n} = {up, n} * v; returns the limb carried out. rp may be up.
mp_limb_t mpn_mul_1(mp_limb_t* rp, const mp_limb_t* up, mp_size_t n, mp_limb_t v);
// The sign of {ap, n} - {bp, n}.
int mpn_cmp(const mp_limb_t* ap, const mp_limb_t* bp, mp_size_t n);
// The digits of {up, n} (top limb nonzero) in `base` (10 only), as digit
// values, most significant first; returns their number. Clobbers {up, n}.
size_t mpn_get_str(unsigned char* str, int base, mp_limb_t* up, mp_size_t n);
