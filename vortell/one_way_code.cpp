#include <cstdint>
#include <string>
#include <string_view>

#include "generator/seeded_generator.h"
#include "vortell/vortell.h"

namespace vortell {
namespace {

// Fixed for every run, so that a password always gives the same code.
constexpr uint16_t kPositionWeight = 7919;
// Masks 1..31 flip only bits 0..4 and never none of them: a masked code of a
// character 32..126 stays in 32..127 (a glyph, never a control code) and never
// equals the character itself.
constexpr int16_t kMaskLow = 1;
constexpr int16_t kMaskHigh = 31;
constexpr int16_t kExtraLow = 0;
constexpr int16_t kExtraHigh = 5;
constexpr int16_t kInsertedLow = 33;    // '!'
constexpr int16_t kInsertedHigh = 126;  // '~'
// Beyond this the code's length would not fit its 8 bits.
constexpr size_t kLongestCoded = 250;

// Steps 1 to 4: product, position-weighted sum, plain sum, length.
uint32_t PasswordSeed(std::string_view password) {
    uint32_t s = 1;
    for (unsigned char c : password) {
        if (s == 0) s = 1;  // a product that reached 0 starts again
        s *= c;
    }
    for (size_t i = 1; i <= password.size(); ++i) {
        const auto c = static_cast<unsigned char>(password[i - 1]);
        const auto w = static_cast<int16_t>(
            static_cast<uint16_t>(uint32_t{c} * kPositionWeight * static_cast<uint32_t>(i)));
        s += static_cast<uint32_t>(int32_t{w});
    }
    for (unsigned char c : password) s += c;
    s += static_cast<uint8_t>(password.size());
    return s;
}

}  // namespace

int16_t RandomInRange(int16_t low, int16_t high) {
    const auto range = static_cast<uint16_t>(high + 1 - low);
    const uint16_t d = SeededGenerator::Draw(range);
    return static_cast<int16_t>(static_cast<uint16_t>(low + d));
}

int32_t LargerOf(int32_t a, int32_t b) { return a >= b ? a : b; }

std::string OneWayCode(std::string_view password) {
    password = password.substr(0, kLongestCoded);
    const auto length = static_cast<uint8_t>(password.size());

    SeededGenerator::SetSeed(PasswordSeed(password));

    std::string text(password);
    for (char& ch : text) {
        const int16_t mask = RandomInRange(kMaskLow, kMaskHigh);
        ch = static_cast<char>(static_cast<uint8_t>(static_cast<unsigned char>(ch) ^ mask));
    }

    const auto extra = static_cast<uint8_t>(RandomInRange(kExtraLow, kExtraHigh));
    const auto total = static_cast<uint8_t>(LargerOf(length + extra, MinCodeLength));
    const auto insertions = static_cast<int16_t>(total - length);

    for (int16_t k = 0; k < insertions; ++k) {
        const int16_t ch = RandomInRange(kInsertedLow, kInsertedHigh);
        const auto len = static_cast<uint8_t>(text.size());
        const int16_t p = RandomInRange(1, static_cast<int16_t>(len + 1));
        text.insert(text.begin() + (p - 1), static_cast<char>(ch));
    }
    return text;
}

}  // namespace vortell
