#include "platform/graphics/paint.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace graphics {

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

void Paint(const uint8_t* frame, const platform::PixelRect& rect, int scale, const Colors& colors,
           std::optional<Point> pointer, uint8_t* out, ptrdiff_t pitch) {
    std::array<uint32_t, platform::kGraphicsWidth> line;
    const size_t row_bytes = static_cast<size_t>(rect.w * scale) * 4;
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        const uint8_t* in = frame + static_cast<ptrdiff_t>(y) * platform::kGraphicsWidth + rect.x;
        for (int i = 0; i < rect.w; ++i)
            line[static_cast<size_t>(i)] = colors.palette[in[i] & 0x0F];
        const int dy = pointer ? y - pointer->y : -1;
        if (dy >= 0 && dy < kPointerRows) {
            const int from = std::max(rect.x, pointer->x);
            const int to = std::min(rect.x + rect.w, pointer->x + kPointerColumns);
            for (int x = from; x < to; ++x) {
                const char c = kPointerShape[dy][x - pointer->x];
                if (c != '.')
                    line[static_cast<size_t>(x - rect.x)] = c == '#' ? colors.outline : colors.fill;
            }
        }
        auto* first = reinterpret_cast<uint32_t*>(out);
        if (scale == 1) {
            std::memcpy(first, line.data(), row_bytes);
        } else {
            for (int i = 0; i < rect.w; ++i)
                std::fill_n(first + i * scale, scale, line[static_cast<size_t>(i)]);
            for (int k = 1; k < scale; ++k) std::memcpy(out + k * pitch, out, row_bytes);
        }
        out += scale * pitch;
    }
}

}  // namespace graphics
