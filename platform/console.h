// Text console: an 80x25 colour text screen with a text window and a cursor.
// Columns and rows count from 1 within the current window unless said otherwise.
// Text is code page 437 bytes. Codes 7, 8, 10 and 13 act as bell, backspace,
// line feed and carriage return; every other code shows its glyph.
// Every write statement below writes first and then acts on a pending
// Ctrl-Break (see keyboard.h): "^C", a line end, exit code 255.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// That rectangle (screen coordinates) becomes the window, cursor at its top-left.
// Ignored unless 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= 25.
void window(int x1, int y1, int x2, int y2);

// Window blanked in the current attribute; cursor at window position (1,1).
void clrscr();

// Cursor to (column, row) of the window; ignored outside the window.
void gotoxy(int column, int row);

// Cursor position within the window.
int wherex();
int wherey();

// Written at the cursor. After the window's last column the cursor goes to the
// next line's first column; leaving the last line scrolls the window up one line.
void write_text(std::string_view text);
void write_char(uint8_t code);

// Decimal digits, a minus sign when negative, nothing added.
void write_int(int32_t value);

// Fixed point with exactly `decimals` decimals, blanks on the left up to `width`.
// From the magnitude's first 12 significant digits (cut off) keep those up to the
// last decimal shown, at most 11; round half up on the next digit; later places 0.
void write_real(double value, int width, int decimals);

// Codes 13 and 10: cursor to the next line's first column.
void line_end();

// The text and a line end as one statement: the break check comes after both.
void write_line(std::string_view text);

// The edited input line and number syntax of the calculators' prompts: echoes
// and edits the typed line (printable characters up to 126, Backspace, Esc,
// Enter), skips blanks and empty lines, takes the first run of up to 32
// non-blank characters as [sign]decimal or $hex within 32 bits and drops the
// rest of its line. Anything else: runtime error 106. A pending Ctrl-Break
// is acted on before each key is taken, as readkey does. The next read starts
// on a fresh line.
int32_t read_whole_number();

}  // namespace console
