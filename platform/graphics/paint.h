// A frame's pixels as a display shows them: in 32-bit colours, each pixel a
// square of whole display pixels, with the mouse driver's pointer arrow over
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// A display's copy of the last frame handed to it, and what it has yet to
// paint again: the tiles that differ from what it shows, and the arrow moved.
class ShownFrame {
public:
    // Takes the tiles of the frame that changed and whether it shows the
    // arrow; true when its palette is new (then all of it is to paint again).
    bool Hand(const platform::Frame& frame);
    // Where the arrow is to be with the pointer at `at`: there while the frame
    // shows it and the pointer is over the display.
    std::optional<Point> ArrowAt(Point at, bool inside) const {
        if (!pointer_visible_ || !inside) return std::nullopt;
        return at;
    }
    // All of it to paint again: nothing shown yet, or what was shown is lost.
    void MarkAll() { pending_.MarkAll(); }
    // Whether there is anything to paint with the arrow at `pointer`.
    bool Due(std::optional<Point> pointer) const { return !pending_.Empty() || pointer != drawn_; }
    // The rectangles to paint now with the arrow at `pointer` (its old and
    // new place among them), taken as painted.
    std::vector<platform::PixelRect> Take(std::optional<Point> pointer);
    const uint8_t* pixels() const { return frame_.data(); }
    const platform::Palette& palette() const { return palette_; }

private:
    std::vector<uint8_t> frame_ =
        std::vector<uint8_t>(platform::kGraphicsWidth * platform::kGraphicsHeight);
    platform::Palette palette_{};
    platform::TileSet pending_;
    bool pointer_visible_ = false;
    std::optional<Point> drawn_;  // where the arrow is painted
};

}  // namespace graphics
