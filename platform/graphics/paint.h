// A frame's pixels as a display shows them: in 32-bit colours, each pixel a
// square of whole display pixels, with the mouse driver's pointer arrow over
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/graphics/frame.h"

namespace graphics {

// The pointer arrow as text art: '#' outline, '+' fill, '.' clear; its tip at
// the top-left.
extern const char* const kPointerShape[];
inline constexpr int kPointerRows = 16;
inline constexpr int kPointerColumns = 11;

// The screen pixels the arrow covers with its tip at (x, y), before clipping.
inline platform::PixelRect PointerRect(int x, int y) {
    return {x, y, kPointerColumns, kPointerRows};
}

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// 32-bit colours of the 16 palette entries and of the arrow, as the
// destination holds them.
struct Colors {
    uint32_t palette[16];
    uint32_t outline, fill;
};

// Paints `rect` of `frame` (640x480 palette indices), each pixel `scale` x
// `scale`, with the arrow over it when `pointer` is set; `out` is where the
// rectangle's top-left goes, `pitch` bytes a row. `rect` is on the screen.
void Paint(const uint8_t* frame, const platform::PixelRect& rect, int scale, const Colors& colors,
           std::optional<Point> pointer, uint8_t* out, ptrdiff_t pitch);

}  // namespace graphics
