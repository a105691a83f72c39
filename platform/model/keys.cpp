/*
 * Builds key words, pairing a scan code with a character code, from characters, from Ctrl or Alt
 * with a letter, or from an existing word to which Alt is added. Scan codes for ASCII 32 to 126
 * come from one table, and letters of either case share the upper-case entries. No state is kept
 * between calls.
 */
#include "platform/keys.h"

namespace keys {
namespace {

// Scan codes of the US layout for ASCII 32..126 (the shifted character of a
// key has the key's scan code).
// clang-format off
constexpr uint8_t kPrintableScan[95] = {
    0x39,  // ' '
    0x02,  // !
    0x28,  // "
    0x04,  // #
    0x05,  // $
    0x06,  // %
    0x08,  // &
    0x28,  // '
    0x0A,  // (
    0x0B,  // )
    0x09,  // *
    0x0D,  // +
    0x33,  // ,
    0x0C,  // -
    0x34,  // .
    0x35,  // /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0..9
    0x27,  // :
    0x27,  // ;
    0x33,  // <
    0x0D,  // =
    0x34,  // >
    0x35,  // ?
    0x03,  // @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    0x1A,  // [
    0x2B,  // backslash
    0x1B,  // ]
    0x07,  // ^
    0x0C,  // _
    0x29,  // `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // a..m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // n..z
    0x1A,  // {
    0x2B,  // |
    0x1B,  // }
    0x29,  // ~
};
// clang-format on

uint8_t LetterScan(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return kPrintableScan[letter - ' '];
}

}  // namespace

uint16_t ForCharacter(uint8_t code) {
    // Codes 8, 9 and 13 also lie in the Ctrl range 1 to 26, so they are picked out first;
    // otherwise 13 would come out as Ctrl-M. Code 3 gives the scan code of C, 0x2E, with character
    // 3, and code 200 gets scan code 0.
    switch (code) {
        case 8:
            return kBackspace;
        case 9:
            return kTab;
        case 13:
            return kEnter;
        case 27:
            return kEsc;
        default:
            break;
    }
    if (code >= 32 && code <= 126) return Word(kPrintableScan[code - 32], code);
    if (code >= 1 && code <= 26) return Word(LetterScan(static_cast<char>('A' + code - 1)), code);
    return Word(0, code);
}

uint16_t Ctrl(char letter) {
    uint8_t scan = LetterScan(letter);
    // Only letters get past here, so comparing with 'a' is enough to fold the case below: 'c'
    // becomes 'C', then 3.
    if (scan == 0) return 0;
    char upper = letter >= 'a' ? static_cast<char>(letter - 'a' + 'A') : letter;
    return Word(scan, static_cast<uint8_t>(upper - 'A' + 1));
}

uint16_t Alt(char letter) { return Word(LetterScan(letter), 0); }

uint16_t WithAlt(uint16_t word) {
    uint8_t key = Scan(word);
    // Only the scan code counts, so 1 and ! give the same Alt word. Twelve consecutive keys move
    // by one fixed offset.
    if (key >= scan::kDigitRow && key < scan::kDigitRow + 12) {
        return Word(static_cast<uint8_t>(scan::kAltDigitRow + key - scan::kDigitRow), 0);
    }
    if (key == scan::kTab) return Word(scan::kAltTab, 0);
    return Word(key, 0);
}

}  // namespace keys
