// What the page provides to a program running in it (page_library.js, over the
// page's terminal widget, canvas, audio and input queue). C linkage: these are
// the module's imports.
#pragma once

#include <cstdint>

extern "C" {

// Bytes for the terminal widget (UTF-8 text and escape sequences).
void web_write(const char* bytes, int length);
// Copies the oldest waiting input into `buffer`: the bytes of one key as the
// widget sends them (whole: a lone Esc is the Esc key; a paste is one). Its
// length, 0 when nothing waits, or more than `capacity` when it does not fit:
// then it stays, to be taken with room for it.
int web_take_input(char* buffer, int capacity);
// Gives the page its turn: its waiting events and a frame when one is due.
void web_yield();
// Gives the page its turn until input or a pointer change arrives or
// `milliseconds` have passed; true when something arrived.
bool web_wait(int milliseconds);
// Gives the page its turn for `milliseconds`, whatever arrives.
void web_sleep(int milliseconds);
// Milliseconds on a monotonic clock.
double web_now_ms();
// The speaker: a square wave at `hertz`, or silence for 0.
void web_tone(int hertz);

// The canvas: shown (true when there is one) and hidden.
bool web_graphics_open();
void web_graphics_close();
// Shows these rectangles (x, y, width, height each) of a 640x480 frame, 4 bytes
// (red, green, blue, 255) per pixel, row by row.
void web_graphics_show(const uint8_t* rgba, const int32_t* rects, int count);
// Text the program drew on the canvas (UTF-8), the last of which the page offers as text.
void web_graphics_text(const char* text, int length);
// The pointer over the canvas in its pixels: position, buttons held, buttons
// pressed since the last read (bits: 1 left, 2 right, 4 middle) and where the
// first of those presses was made, and whether it is over the canvas. True when
// anything changed since the last read.
bool web_read_pointer(int16_t* x, int16_t* y, uint8_t* held, uint8_t* pressed, int16_t* press_x,
                      int16_t* press_y, bool* inside);

// The program finished the file `name` (its name as created, `length` bytes):
// it is whole under that name in the module's file system.
void web_file_finished(const char* name, int length);

// The program ended with this exit code.
void web_program_ended(int code);
}
