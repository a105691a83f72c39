// The mouse driver over the graphics display: its own show/hide counter, the
// pointer drawn by the driver over the framebuffer, positions in pixels of the
// 640x480 screen, buttons as bits 1 (left), 2 (right), 4 (middle).
#pragma once

#include <cstdint>

namespace mouse {

void show();  // function 1: counter up; visible at 0 again (starts hidden, at -1)
void hide();  // function 2: counter down
void read(int16_t& x, int16_t& y, uint16_t& buttons);  // function 3

}  // namespace mouse
