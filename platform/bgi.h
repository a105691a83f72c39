// BGI graphics: a 640x480 16-colour screen of palette indices, shown in a
// display (a real window). Drawing while graphics is not active writes
// "BGI Error: Graphics not initialized (use InitGraph)" and a line end on the
// text screen and halts with exit code 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace bgi {

inline constexpr int kVga = 9;    // driver
inline constexpr int kVgaHi = 2;  // mode: 640x480, 16 colours
inline constexpr int kSolidFill = 1;
inline constexpr int kDefaultFont = 0;  // the built-in 8x8 font
inline constexpr int kSmallFont = 2;    // the small stroked font, "LITT.CHR"
inline constexpr int kHorizontal = 0;

// Result codes.
inline constexpr int kOk = 0;
inline constexpr int kNotInitialized = -1;
inline constexpr int kNotDetected = -2;
inline constexpr int kFileNotFound = -3;
inline constexpr int kInvalidDriver = -4;
inline constexpr int kNoLoadMemory = -5;
inline constexpr int kFontNotFound = -8;
inline constexpr int kNoFontMemory = -9;
inline constexpr int kInvalidMode = -10;
inline constexpr int kError = -11;
inline constexpr int kInvalidFont = -13;

// Reads "EGAVGA.BGI" from path (empty: the current directory only), takes the
// driver block and a 4096-byte work buffer from the heap, opens the display and
// enters graphics: viewport the whole screen, clipping on, default palette,
// background 0, colour 15, solid fill in 15, the 8x8 font at size 1, pointer
// hidden. On failure the screen is unchanged and driver and graphresult() get
// the error code: kFileNotFound, kInvalidDriver (also when the file drives
// another driver), kInvalidMode, kNoLoadMemory, or kNotDetected when there is
// no display to open.
void initgraph(int& driver, int& mode, std::string_view path);
// Back to the text screen (cleared, cursor top-left); the heap blocks return.
void closegraph();
int graphresult();  // latest result, reset to kOk by reading

int getmaxx();  // 639
int getmaxy();  // 479
// Patterns 0 (background) to 11; 12 or more: kError, style unchanged. Colour
// taken modulo 16.
void setfillstyle(int pattern, int color);
void bar(int x1, int y1, int x2, int y2);  // filled, corners included, no outline
// Font 0 is the 8x8 font (size n: n x n pixels per dot), font 2 the small
// stroked font (size 7: about 30 pixels from the top to the lowest descender).
// Font 2 reads "LITT.CHR" (from the initgraph path, then the current
// directory) at its first use into a heap block kept until closegraph; on
// failure (-8, -9, -13) the 8x8 font at size 1. Other fonts: -8 likewise.
// Size clamped to 1..10; only direction 0 (others: kError, drawn horizontally).
void settextstyle(int font, int direction, int size);
void setcolor(int color);
void outtextxy(int x, int y, std::string_view text);  // top-left at (x, y), clipped
// Pixels that text takes in the current font and size (no check for graphics).
int textwidth(std::string_view text);
int textheight();

// For tests and the mouse driver: the framebuffer as it stands.
bool active();
uint8_t pixel(int x, int y);  // palette index; 0 outside or when inactive

}  // namespace bgi
