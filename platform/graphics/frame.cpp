/*
 * Keeps the tiles that drawing touched as one 64-bit mask per tile row, and turns them into the
 * areas a display has to refresh. Marking adds a clipped pixel area to the masks. CopyChanged
 * brings a second frame up to date within the marked tiles and narrows the set to those whose
 * pixels differed; Rects then merges a set into rectangles. Comparing and copying are one pass, so
 * repeating the call on the same frames finds nothing changed.
 */
#include "platform/graphics/frame.h"

#include <algorithm>
#include <cstring>

namespace platform {

void TileSet::Mark(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kGraphicsWidth - 1);
    y2 = std::min(y2, kGraphicsHeight - 1);
    // An empty rectangle arrives with x2 one less than x1 and stops here, as does one wholly off
    // the screen; the shifts below need c1 <= c2.
    if (x1 > x2 || y1 > y2) return;
    const int c1 = x1 / kSize, c2 = x2 / kSize;
    // Pixels 20..50 lie in columns 1..3: three low ones (7) shifted left by 1 give binary 1110. A
    // span is at most 40 columns, so no shift reaches 64.
    const uint64_t columns = ((uint64_t{1} << (c2 - c1 + 1)) - 1) << c1;
    for (int row = y1 / kSize; row <= y2 / kSize; ++row) rows_[static_cast<size_t>(row)] |= columns;
}

void TileSet::MarkAll() { rows_.fill((uint64_t{1} << kColumns) - 1); }

bool TileSet::Empty() const {
    return std::all_of(rows_.begin(), rows_.end(), [](uint64_t row) { return row == 0; });
}

TileSet& TileSet::operator|=(const TileSet& other) {
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i] |= other.rows_[i];
    return *this;
}

std::vector<PixelRect> TileSet::Rects() const {
    std::vector<PixelRect> rects;
    size_t above = 0;  // the first rectangle that may reach the row above
    for (int row = 0; row < kRows; ++row) {
        const size_t here = rects.size();
        const uint64_t bits = rows_[static_cast<size_t>(row)];
        for (int c = 0; c < kColumns;) {
            if ((bits >> c & 1) == 0) {
                ++c;
                continue;
            }
            int end = c;
            while (end < kColumns && (bits >> end & 1) != 0) ++end;
            const PixelRect run{c * kSize, row * kSize, (end - c) * kSize, kSize};
            auto joined =
                std::find_if(rects.begin() + static_cast<ptrdiff_t>(above),
                             rects.begin() + static_cast<ptrdiff_t>(here), [&](const PixelRect& r) {
                                 // The test on y matters because a rectangle that ended rows ago
                                 // can still lie in the searched range, behind a taller one that
                                 // keeps `above` from advancing.
                                 return r.x == run.x && r.w == run.w && r.y + r.h == run.y;
                             });
            if (joined != rects.begin() + static_cast<ptrdiff_t>(here)) {
                joined->h += kSize;
            } else {
                rects.push_back(run);
            }
            c = end;
        }
        // Rectangles not reaching this row can join no later run.
        while (above < rects.size() && rects[above].y + rects[above].h < (row + 1) * kSize) {
            ++above;
        }
    }
    return rects;
}

TileSet CopyChanged(const uint8_t* from, uint8_t* to, const TileSet& marked) {
    TileSet changed;
    for (int row = 0; row < TileSet::kRows; ++row) {
        for (int column = 0; column < TileSet::kColumns; ++column) {
            if (!marked.Has(column, row)) continue;
            const ptrdiff_t first = static_cast<ptrdiff_t>(row) * TileSet::kSize * kGraphicsWidth +
                                    column * TileSet::kSize;
            bool differs = false;
            for (int y = 0; y < TileSet::kSize; ++y) {
                const ptrdiff_t at = first + static_cast<ptrdiff_t>(y) * kGraphicsWidth;
                if (std::memcmp(from + at, to + at, TileSet::kSize) == 0) continue;
                std::memcpy(to + at, from + at, TileSet::kSize);
                differs = true;
            }
            if (differs) changed.Mark(column * TileSet::kSize, row * TileSet::kSize);
        }
    }
    return changed;
}

}  // namespace platform
