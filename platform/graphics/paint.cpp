/*
 * Turns a frame of palette indices into 32-bit display pixels and keeps track of which parts need
 * it. ShownFrame::Hand copies the changed tiles and adds them to the pending set, Take turns that
 * set into rectangles for a given arrow position, and Paint renders one such rectangle with the
 * arrow on top. The arrow never enters the stored frame, so moving it only takes repainting its
 * old and new place.
 */
#include "platform/graphics/paint.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace graphics {

// Paint indexes each row by column up to kPointerColumns, so every string must stay 11 characters
// long.
const char* const kPointerShape[kPointerRows] = {
    "#..........",  //
    "##.........",  //
    "#+#........",  //
    "#++#.......",  //
    "#+++#......",  //
    "#++++#.....",  //
    "#+++++#....",  //
    "#++++++#...",  //
    "#+++++++#..",  //
    "#++++++++#.",  //
    "#+++++#####",  //
    "#++#++#....",  //
    "#+#.#++#...",  //
    "##..#++#...",  //
    "#....#++#..",  //
    ".....####..",  //
};

namespace {

// Each of the line's `w` pixels `scale` times, the common scales unrolled.
template <int kScale>
void Widen(const uint32_t* line, int w, uint32_t* out) {
    for (int i = 0; i < w; ++i)
        for (int k = 0; k < kScale; ++k) out[i * kScale + k] = line[i];
}

void Widen(const uint32_t* line, int w, int scale, uint32_t* out) {
    switch (scale) {
        case 1:
            std::memcpy(out, line, static_cast<size_t>(w) * 4);
            return;
        case 2:
            return Widen<2>(line, w, out);
        case 3:
            return Widen<3>(line, w, out);
        case 4:
            return Widen<4>(line, w, out);
        default:
            for (int i = 0; i < w; ++i) std::fill_n(out + i * scale, scale, line[i]);
    }
}

}  // namespace

bool ShownFrame::Hand(const platform::Frame& frame) {
    const bool new_palette = frame.palette != palette_;
    if (new_palette) {
        palette_ = frame.palette;
        pending_.MarkAll();
    }
    // Added to what is already pending, so tiles from an earlier frame that was not yet painted
    // are kept.
    pending_ |= platform::CopyChanged(frame.pixels, frame_.data(), frame.touched);
    pointer_visible_ = frame.pointer_visible;
    return new_palette;
}

// Clears the pending set and records the arrow as drawn, so the caller must paint all the returned
// rectangles or call MarkAll.
std::vector<platform::PixelRect> ShownFrame::Take(std::optional<Point> pointer) {
    if (pointer != drawn_) {
        if (drawn_) pending_.Mark(PointerRect(drawn_->x, drawn_->y));
        if (pointer) pending_.Mark(PointerRect(pointer->x, pointer->y));
        drawn_ = pointer;
    }
    std::vector<platform::PixelRect> rects = pending_.Rects();
    pending_.Clear();
    return rects;
}

void Paint(const uint8_t* frame, const platform::PixelRect& rect, int scale, const Colors& colors,
           std::optional<Point> pointer, uint8_t* out, ptrdiff_t pitch) {
    // Holds one unscaled row; only the first rect.w entries are set and used, so a rectangle may
    // not be wider than the screen.
    std::array<uint32_t, platform::kGraphicsWidth> line;
    const size_t row_bytes = static_cast<size_t>(rect.w * scale) * 4;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint8_t* in = frame + static_cast<ptrdiff_t>(y) * platform::kGraphicsWidth + rect.x;
        for (int i = 0; i < rect.w; ++i)
            line[static_cast<size_t>(i)] = colors.palette[in[i] & 0x0F];
        // Without a pointer, -1 fails the test below and the pointer is not dereferenced.
        const int dy = pointer ? y - pointer->y : -1;
        if (dy >= 0 && dy < kPointerRows) {
            // With rect.x 8, rect.w 8 and the tip at x 10, this runs from 10 to 15: art columns 0
            // to 5 go into line entries 2 to 7. Where the arrow misses the rectangle, from is not
            // below to and nothing is drawn.
            const int from = std::max(rect.x, pointer->x);
            const int to = std::min(rect.x + rect.w, pointer->x + kPointerColumns);
            for (int x = from; x < to; ++x) {
                const char c = kPointerShape[dy][x - pointer->x];
                if (c != '.')
                    line[static_cast<size_t>(x - rect.x)] = c == '#' ? colors.outline : colors.fill;
            }
        }
        Widen(line.data(), rect.w, scale, reinterpret_cast<uint32_t*>(out));
        // The remaining rows of the square repeat the first. Only row_bytes are copied, leaving
        // the pixels beside the rectangle alone.
        for (int k = 1; k < scale; ++k) std::memcpy(out + k * pitch, out, row_bytes);
        out += scale * pitch;
    }
}

}  // namespace graphics
