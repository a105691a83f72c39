// Sixel images: a rectangle of colour indices as the bytes a terminal draws
// at its cursor. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/graphics/frame.h"

namespace term {

// The image of `width` x `height` indices (row by row, `pitch` bytes a row)
// as one sixel image: raster attributes of its size, the colour registers it
// uses defined from `colors` (index n is register n), and its pixels; bands
// past the last row are left as they were (transparent). Indices must be
// below colors.size(), which is at most 64.
std::string EncodeSixel(const uint8_t* indices, int width, int height, int pitch,
                        std::span<const platform::Rgb> colors);

}  // namespace term
