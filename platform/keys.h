// Key words of a PC keyboard with US layout: scan code * 256 + character code.
#pragma once

#include <cstdint>

namespace keys {

inline constexpr uint16_t Word(uint8_t scan, uint8_t ascii) {
    return static_cast<uint16_t>(scan << 8 | ascii);
}
inline constexpr uint8_t Scan(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline constexpr uint8_t Ascii(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

// Scan codes of the keys named by the decoders.
namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kDigitRow = 0x02;  // 1..9, 0, -, =: 0x02..0x0D
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kKeypadStar = 0x37;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;  // F1..F10: 0x3B..0x44
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kKeypadMinus = 0x4A;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kKeypadCenter = 0x4C;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kKeypadPlus = 0x4E;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kAltDigitRow = 0x78;  // Alt with 1..9, 0, -, =: 0x78..0x83
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kAltTab = 0xA5;
}  // namespace scan

inline constexpr uint16_t kEsc = Word(scan::kEsc, 0x1B);
inline constexpr uint16_t kBackspace = Word(scan::kBackspace, 0x08);
inline constexpr uint16_t kTab = Word(scan::kTab, 0x09);
inline constexpr uint16_t kShiftTab = Word(scan::kTab, 0);
inline constexpr uint16_t kEnter = Word(scan::kEnter, 0x0D);
inline constexpr uint16_t kBreak = 0;  // what Ctrl-Break leaves in the buffer
// A key that has neither a character of code page 437 nor a key word of its
// own on the PC (a character the code page lacks): the word Ctrl-Break leaves.
inline constexpr uint16_t kWithoutCharacter = 0;
inline constexpr uint16_t kUp = Word(scan::kUp, 0);
inline constexpr uint16_t kDown = Word(scan::kDown, 0);
inline constexpr uint16_t kLeft = Word(scan::kLeft, 0);
inline constexpr uint16_t kRight = Word(scan::kRight, 0);
inline constexpr uint16_t kHome = Word(scan::kHome, 0);
inline constexpr uint16_t kEnd = Word(scan::kEnd, 0);
inline constexpr uint16_t kPgUp = Word(scan::kPgUp, 0);
inline constexpr uint16_t kPgDn = Word(scan::kPgDn, 0);
inline constexpr uint16_t kInsert = Word(scan::kInsert, 0);
inline constexpr uint16_t kDelete = Word(scan::kDelete, 0);

// Function key 1..12.
inline constexpr uint16_t F(int n) {
    return Word(static_cast<uint8_t>(n <= 10 ? scan::kF1 + n - 1 : scan::kF11 + n - 11), 0);
}
inline constexpr uint16_t kF1 = F(1);
inline constexpr uint16_t kF10 = F(10);
inline constexpr uint16_t kF11 = F(11);
inline constexpr uint16_t kF12 = F(12);

// The key word that typing this code page 437 character gives: US scan codes for
// ASCII (Shift implied), Ctrl-letter for 1..26, scan 0 for other codes
// (as typed with Alt and the keypad).
uint16_t ForCharacter(uint8_t code);

// Ctrl with a letter ('A'..'Z'): character 1..26 and the letter's scan code.
uint16_t Ctrl(char letter);
// Alt with a letter: character 0 and the letter's scan code.
uint16_t Alt(char letter);

// The key that gives `word`, with Alt held: no character, the key's scan code,
// but the digit row's and Tab's Alt scan codes of their own. Alt takes
// precedence over Ctrl and Shift, as on the PC.
uint16_t WithAlt(uint16_t word);

}  // namespace keys
