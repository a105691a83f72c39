// The calculators' decimal number: one digit per element, least significant
// first at position 1, and the step that multiplies it by one factor.
#pragma once

#include <array>
#include <cstdint>

namespace bigcalc {

inline constexpr int32_t MaxDigitPosition = 15000;
inline constexpr int32_t CarryGuard = 5;
// Factors up to this keep every position a single digit after a step.
inline constexpr int32_t MaxDesignFactor = 1000000;

// Positions 0 to MaxDigitPosition; position 0 stays 0.
extern std::array<int32_t, MaxDigitPosition + 1> DigitStore;
extern int32_t DigitCount;  // positions in use, at least 1

// Every position 0, then the number 1.
void ResetDigitStore();

// Positions 1 to DigitCount multiplied by factor, wrapping at 32 bits.
void MultiplyPass(int32_t factor);

// Positions 1 to DigitCount + CarryGuard brought to single digits in ascending
// order: a position above 9 keeps its value modulo 10 and adds the quotient to
// the next one (wrapping); DigitCount grows when the position carried out of is
// the current top. Values 0 to 9 and negative values are left alone.
void CarryPass();

// One step: MultiplyPass then CarryPass. The calculation run makes its steps
// through ProductStep (product.h); this one is its oracle.
void Step(int32_t factor);

// Whether a step surely stays within positions 0 to MaxDigitPosition: it reads
// up to DigitCount + 5 and may write DigitCount + 6.
inline bool StepFits() { return DigitCount + CarryGuard + 1 <= MaxDigitPosition; }

// Decimal digits of base^exponent for base 2 to MaxDesignFactor and exponent 0
// or more (floor(exponent * log10(base)) + 1), exact where it decides whether
// a power fits the store.
int64_t PowerDigits(int32_t base, int32_t exponent);

// Whether base^exponent is reached by steps that all fit the store: base 0 to
// MaxDesignFactor, exponent 1 or more.
bool PowerFits(int32_t base, int32_t exponent);

// The largest argument whose factorial the store reaches step by step.
inline constexpr int32_t MaxFactorialArgument = 4639;

}  // namespace bigcalc
