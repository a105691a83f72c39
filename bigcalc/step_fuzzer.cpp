// Any sequence of factors: Step gives the store that the plain two passes
// give, and a step that StepFits allows stays inside the store.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bigcalc/digit_store.h"

namespace {

std::array<int32_t, bigcalc::MaxDigitPosition + 1> plain;
int32_t plainCount;

void PlainStep(int32_t factor) {
    for (int32_t j = 1; j <= plainCount; ++j) {
        plain[j] =
            static_cast<int32_t>(static_cast<uint32_t>(plain[j]) * static_cast<uint32_t>(factor));
    }
    const int32_t limit = plainCount + 5;
    for (int32_t j = 1; j <= limit; ++j) {
        if (plain[j] > 9) {
            const int32_t carry = plain[j] / 10;
            plain[j + 1] = static_cast<int32_t>(static_cast<uint32_t>(plain[j + 1]) +
                                                static_cast<uint32_t>(carry));
            plain[j] -= carry * 10;
            if (j == plainCount) ++plainCount;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks how raw words become factors: within the design
    // range (the fused step), or as they are.
    const bool designRange = (data[0] & 1) != 0;
    bigcalc::ResetDigitStore();
    plain.fill(0);
    plain[1] = 1;
    plainCount = 1;
    for (size_t i = 1; i + 4 <= size; i += 4) {
        uint32_t raw;
        std::memcpy(&raw, data + i, 4);
        const int32_t factor = designRange
                                   ? static_cast<int32_t>(raw % (bigcalc::MaxDesignFactor + 1))
                                   : static_cast<int32_t>(raw);
        if (!bigcalc::StepFits(factor)) break;
        bigcalc::Step(factor);
        PlainStep(factor);
        if (bigcalc::DigitCount != plainCount || bigcalc::DigitStore != plain) std::abort();
    }
    return 0;
}
