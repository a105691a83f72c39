// vortell: reads a password without showing it and shows it beside its
// one-way code. Its operations, in the order the flow calls them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vortell {

inline constexpr int MaxPasswordLength = 20;
inline constexpr int MinCodeLength = 10;
// What ReadPassword returns for Esc: code 127, which cannot be typed.
inline constexpr std::string_view AbortMark = "\x7f";

// Password entry. Nothing is written while it runs.
void FlushKeyboard();      // drops every waiting keystroke
uint16_t ReadKeystroke();  // waits; scan code high, character code low
void Beep();               // 250 Hz for 10 ms
// 1 to 20 characters of codes 32..126, or AbortMark.
std::string ReadPassword();

// One-way code, on the process-wide SeededGenerator.
int16_t RandomInRange(int16_t low, int16_t high);  // one draw; low..high
int32_t LargerOf(int32_t a, int32_t b);            // a on a tie
// 10 to 25 characters for a password of 1 to 20; the same password always
// gives the same code. Reseeds the generator. Only the first 250 characters
// of a longer text are coded.
std::string OneWayCode(std::string_view password);

// The whole dialogue; run under platform::RunProgram or RunInTerminal.
void Main();

}  // namespace vortell
