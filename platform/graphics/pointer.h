// The mouse driver's pointer arrow, drawn by the displays over their frames.
#pragma once

#include <cstddef>
#include <cstdint>

namespace graphics {

// The pointer arrow as text art: '#' outline, '+' fill, '.' clear.
extern const char* const kPointerShape[];
inline constexpr int kPointerRows = 16;

// Draws the arrow with its tip at (x, y) into a 640x480 image of 32-bit pixels,
// `pitch` bytes a row, clipped to the image.
void DrawPointer(void* pixels, ptrdiff_t pitch, int x, int y, uint32_t outline, uint32_t fill);

}  // namespace graphics
