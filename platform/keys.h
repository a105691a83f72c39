// Key words of a PC keyboard with US layout: scan code * 256 + character code.
#pragma once

#include <cstdint>

namespace keys {

inline constexpr uint16_t Word(uint8_t scan, uint8_t ascii) {
    return static_cast<uint16_t>(scan << 8 | ascii);
}
inline constexpr uint8_t Scan(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline constexpr uint8_t Ascii(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

inline constexpr uint16_t kEsc = Word(0x01, 0x1B);
inline constexpr uint16_t kBackspace = Word(0x0E, 0x08);
inline constexpr uint16_t kTab = Word(0x0F, 0x09);
inline constexpr uint16_t kEnter = Word(0x1C, 0x0D);
inline constexpr uint16_t kBreak = 0;  // what Ctrl-Break leaves in the buffer
inline constexpr uint16_t kF1 = Word(0x3B, 0);
inline constexpr uint16_t kF10 = Word(0x44, 0);
inline constexpr uint16_t kUp = Word(0x48, 0);
inline constexpr uint16_t kDown = Word(0x50, 0);
inline constexpr uint16_t kLeft = Word(0x4B, 0);
inline constexpr uint16_t kRight = Word(0x4D, 0);

// The key word that typing this code page 437 character gives: US scan codes for
// ASCII (Shift implied), Ctrl-letter for 1..26, scan 0 for other codes
// (as typed with Alt and the keypad).
uint16_t ForCharacter(uint8_t code);

// Ctrl with a letter ('A'..'Z'): character 1..26 and the letter's scan code.
uint16_t Ctrl(char letter);
// Alt with a letter: character 0 and the letter's scan code.
uint16_t Alt(char letter);

}  // namespace keys
