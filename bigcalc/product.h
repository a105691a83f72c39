// The product of a calculation's steps as the run makes it. While every
// factor is within 0 to MaxDesignFactor the number is held in binary limbs
// and DigitCount is kept exact after every step; DigitStore receives the
// digits once, when they are to be shown. The first factor outside that range
// moves the number into DigitStore, where Step goes on with its 32-bit
// arithmetic. Either way DigitCount, and DigitStore once filled, are what the
// same steps made with Step leave.
#pragma once

#include <cstdint>

#include "bigcalc/digit_store.h"

namespace bigcalc {

// The number 1, DigitCount 1 (DigitStore reset too).
void StartProduct();

// Whether a step with this factor stays within the store's bound: exact while
// the number is in limbs and the factor within the design range, otherwise as
// StepFits.
bool ProductStepFitsNearTheBound(int32_t factor);  // when StepFits says no
inline bool ProductStepFits(int32_t factor) {
    return StepFits() || ProductStepFitsNearTheBound(factor);
}

// Multiplies the product by the factor.
void ProductStep(int32_t factor);

// DigitStore filled with the product's digits.
void StoreProductDigits();

}  // namespace bigcalc
