// The 640x480 16-colour frame as a display is handed it, with the tiles the
// drawing touched since the frame before, so that a display shows only what
// changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 16>;

// Screen pixels from (x, y), w wide and h high.
struct PixelRect {
    int x, y, w, h;
    bool operator==(const PixelRect&) const = default;
};

// A set of the screen's 16x16 tiles (40 by 30).
class TileSet {
public:
    static constexpr int kSize = 16;
    static constexpr int kColumns = kGraphicsWidth / kSize;
    static constexpr int kRows = kGraphicsHeight / kSize;

    // The tile of a pixel; nothing for one off the screen.
    void Mark(int x, int y) {
        if (x < 0 || y < 0 || x >= kGraphicsWidth || y >= kGraphicsHeight) return;
        rows_[static_cast<size_t>(y / kSize)] |= uint64_t{1} << (x / kSize);
    }
    // The tiles of the pixels x1..x2, y1..y2 (inclusive), clipped to the screen.
    void Mark(int x1, int y1, int x2, int y2);
    void Mark(const PixelRect& r) { Mark(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1); }
    void MarkAll();
    void Clear() { rows_.fill(0); }
    bool Empty() const;
    bool Has(int column, int row) const {
        return (rows_[static_cast<size_t>(row)] >> column & 1) != 0;
    }
    TileSet& operator|=(const TileSet& other);
    bool operator==(const TileSet&) const = default;

    // The tiles as few rectangles: the runs of each row, a run joined to the
    // one of the same columns in the row above. In rows from the top.
    std::vector<PixelRect> Rects() const;

private:
    std::array<uint64_t, kRows> rows_{};  // bit n: column n
};

// Copies the tiles of `marked` from one 640x480 frame of palette indices to
// another; the tiles whose pixels differed.
TileSet CopyChanged(const uint8_t* from, uint8_t* to, const TileSet& marked);

// A frame handed to a display: one palette index per pixel, row by row; its
// palette; the tiles drawn on since the frame handed before (every other pixel
// is as it was then); whether the pointer is drawn over it.
struct Frame {
    const uint8_t* pixels;
    const Palette& palette;
    const TileSet& touched;
    bool pointer_visible;
};

}  // namespace platform
