// The mouse driver over the graphics display: its own show/hide counter, the
// pointer drawn by the driver over the framebuffer, positions in pixels of the
// 640x480 screen, buttons as bits 1 (left), 2 (right), 4 (middle).
#pragma once

#include <cstdint>

namespace mouse {

// Function 1: counter up, but never above 0; visible at 0. It starts hidden,
// at -1, and initgraph hides it again.
void show();
void hide();  // function 2: counter down
// Function 3: the pointer now (the last reading while graphics is off).
void read(int16_t& x, int16_t& y, uint16_t& buttons);

}  // namespace mouse
