// Any sequence of factors: the run's product gives the counts and the digits
// that the plain two passes give, and a step that ProductStepFits allows
// stays inside the store.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bigcalc/digit_store.h"
#include "bigcalc/product.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks how raw words become factors: within the design
    // range (the number stays in limbs), or as they are.
    const bool designRange = (data[0] & 1) != 0;
    std::vector<int32_t> factors, counts;
    bigcalc::StartProduct();
    for (size_t i = 1; i + 4 <= size; i += 4) {
        uint32_t raw;
        std::memcpy(&raw, data + i, 4);
        const int32_t factor = designRange
                                   ? static_cast<int32_t>(raw % (bigcalc::MaxDesignFactor + 1))
                                   : static_cast<int32_t>(raw);
        if (!bigcalc::ProductStepFits(factor)) break;
        bigcalc::ProductStep(factor);
        factors.push_back(factor);
        counts.push_back(bigcalc::DigitCount);
    }
    bigcalc::StoreProductDigits();
    const std::array<int32_t, bigcalc::MaxDigitPosition + 1> product = bigcalc::DigitStore;

    // The plain passes over the same factors, in the same store.
    bigcalc::ResetDigitStore();
    for (size_t i = 0; i < factors.size(); ++i) {
        bigcalc::Step(factors[i]);
        if (bigcalc::DigitCount != counts[i]) std::abort();
    }
    if (bigcalc::DigitStore != product) std::abort();
    return 0;
}
