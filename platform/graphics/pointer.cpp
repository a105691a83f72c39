/*
 * Stamps the pointer arrow directly into a caller's 32-bit image, one art character a pixel,
 * leaving the image as it is under clear characters and dropping whatever falls outside.
 */
#include "platform/graphics/pointer.h"

#include "platform/graphics/display.h"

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

void DrawPointer(void* pixels, ptrdiff_t pitch, int x, int y, uint32_t outline, uint32_t fill) {
    for (int dy = 0; dy < kPointerRows; ++dy) {
        int row = y + dy;
        if (row < 0 || row >= platform::kGraphicsHeight) continue;
        // The pitch counts bytes, so the row is located through a byte pointer first.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + row * pitch);
        for (int dx = 0; kPointerShape[dy][dx] != '\0'; ++dx) {
            int column = x + dx;
            char c = kPointerShape[dy][dx];
            // With x at -3 the first three art columns are skipped and the fourth lands in column
            // 0; at 635 only the first five fit.
            if (column < 0 || column >= platform::kGraphicsWidth || c == '.') continue;
            out[column] = c == '#' ? outline : fill;
        }
    }
}

}  // namespace graphics
