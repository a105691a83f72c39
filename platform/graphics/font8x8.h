// The built-in 8x8 font: one byte per row, top row first, the leftmost
// pixel in the high bit.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

using Glyph8x8 = std::array<uint8_t, 8>;

// The glyph for a code; codes without one (outside 32..126) are blank.
const Glyph8x8& DefaultGlyph(uint8_t code);

}  // namespace graphics
