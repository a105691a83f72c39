// The graphics in the terminal the program runs in: the 640x480 screen as
// sixel images on the terminal's cell grid, the pointer from its mouse reports
// (any-motion tracking, SGR form, pixel positions where the terminal has them).
#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/display.h"
#include "platform/term/graphics_terminal.h"

namespace term {

// Where the screen lies in the terminal: at its top-left, each display pixel
// the screen pixel `divisor` times as far (1: pixel for pixel), in cells of
// cell_width x cell_height pixels.
struct SixelLayout {
    int divisor = 1;
    int cell_width = 0, cell_height = 0;
    int width = 0, height = 0;  // the screen in terminal pixels
    bool operator==(const SixelLayout&) const = default;
};

// The largest whole-number fraction of 640x480 (1, 1/2, 1/3 ...) that fits
// the terminal's pixels above its last row (so that an image ending there
// never scrolls it); none when the cell size is unknown or not even 1/8 fits.
std::optional<SixelLayout> LayoutSixel(int columns, int rows, int cell_width, int cell_height);

// Open asks the terminal what it draws; it fails (OpenFailure says why) where
// it shows no sixel images or does not answer at once.
std::unique_ptr<platform::Display> MakeSixelDisplay(GraphicsTerminal& terminal);

}  // namespace term
