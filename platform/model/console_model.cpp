/*
 * Models a text screen as a grid of character and attribute cells, with a window and a cursor that
 * output stays inside. Window edges and cursor are stored as 1-based screen coordinates, while
 * GotoXY, WhereX and WhereY speak in positions relative to the window. Put defines what one code
 * does; PutText gives the same result for whole strings by faster paths, and both scroll through
 * NewLine. A glyph table built on first use translates codes to UTF-8 for RowText and code points
 * back to codes for FromUnicode.
 */
#include "platform/model/console_model.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "platform/model/utf8.h"

namespace console {

Model::Model(uint8_t attr) : attr_(attr) { cells_.fill(Cell{' ', attr}); }

void Model::SetWindow(int x1, int y1, int x2, int y2) {
    // An impossible window is ignored, leaving the old window and cursor. A valid one homes the
    // cursor but keeps the cells as they are.
    if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > kRows) return;
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    cursor_column_ = x1;
    cursor_row_ = y1;
}

void Model::Clear() {
    for (int row = y1_; row <= y2_; ++row) {
        Cell* line = &cells_[(row - 1) * kColumns];
        // x2_ is inclusive and 1-based, which makes it the 0-based end: columns 10 to 12 are
        // offsets 9, 10 and 11.
        std::fill(line + x1_ - 1, line + x2_, Cell{' ', attr_});
    }
    cursor_column_ = x1_;
    cursor_row_ = y1_;
}

void Model::GotoXY(int column, int row) {
    // Positions outside the window are ignored, not clamped: in a window of columns 10 to 20,
    // column 11 gives screen column 20 and column 12 does nothing.
    if (column < 1 || row < 1 || column > x2_ - x1_ + 1 || row > y2_ - y1_ + 1) return;
    cursor_column_ = x1_ + column - 1;
    cursor_row_ = y1_ + row - 1;
}

// True only for the bell, which changes no cell and is left to the caller to sound. Backspace
// moves without erasing and stops at the window's left edge; line feed keeps the column and
// carriage return the row.
bool Model::Put(uint8_t code) {
    switch (code) {
        case 7:
            return true;
        case 8:
            if (cursor_column_ > x1_) --cursor_column_;
            return false;
        case 10:
            NewLine();
            return false;
        case 13:
            cursor_column_ = x1_;
            return false;
        default:
            break;
    }
    cells_[(cursor_row_ - 1) * kColumns + cursor_column_ - 1] = Cell{code, attr_};
    // The wrap comes right after the last column is filled, so the cursor never rests outside the
    // window, and a glyph in the bottom right corner scrolls at once.
    if (++cursor_column_ > x2_) {
        cursor_column_ = x1_;
        NewLine();
    }
    return false;
}

namespace {
// Codes 7, 8, 10 and 13.
constexpr bool IsControl(uint8_t code) { return code < 14 && (0x2580 >> code & 1) != 0; }
// Out of line, so that the glyph loop of PutText keeps its values in registers.
[[gnu::noinline]] bool PutControl(Model& model, uint8_t code) { return model.Put(code); }
}  // namespace

int Model::PutText(std::string_view text) {
    // Short texts: glyphs that end before the window's last column need no
    // wrap check; the general loop takes over at the first code below 14.
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    // With the right edge at 80 and the cursor at 78 there are three cells left, and texts of up
    // to two codes qualify: the cursor then ends at 80 at most, still inside.
    if (n < static_cast<size_t>(x2_ - cursor_column_ + 1)) {
        Cell* const cell = &cells_[(cursor_row_ - 1) * kColumns + cursor_column_ - 1];
        const uint8_t attr = attr_;
        size_t i = 0;
        for (; i < n && p[i] >= 14; ++i) cell[i] = Cell{p[i], attr};
        cursor_column_ += static_cast<int>(i);
        if (i == n) return 0;
        // The cursor already stands after the stored glyphs, so only the rest goes on. Codes below
        // 14 that are not controls are stored as glyphs there.
        text.remove_prefix(i);
    }
    return PutTextWrapping(text);
}

int Model::PutTextWrapping(std::string_view text) {
    int bells = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* const end = p + text.size();
    // Cursor and window in locals: the cells are bytes, and stores to them
    // would otherwise make the compiler reload every member after each one.
    const int left = x1_, right = x2_;
    const uint8_t attr = attr_;
    int column = cursor_column_;
    Cell* line = &cells_[(cursor_row_ - 1) * kColumns];
    while (p < end) {
        const uint8_t code = *p++;
        if (IsControl(code)) {
            // Put works on the members, so the local column is written back before the call and
            // fetched again after it; the row may have changed too, hence the new line pointer.
            cursor_column_ = column;
            if (PutControl(*this, code)) ++bells;
            column = cursor_column_;
            line = &cells_[(cursor_row_ - 1) * kColumns];
            continue;
        }
        line[column - 1] = Cell{code, attr};
        if (++column > right) {
            column = left;
            // NewLine does not look at cursor_column_, which may be stale here.
            NewLine();
            line = &cells_[(cursor_row_ - 1) * kColumns];
        }
    }
    cursor_column_ = column;
    return bells;
}

// Down one row; from the window's last row the window scrolls up instead.
void Model::NewLine() {
    if (cursor_row_ < y2_) {
        ++cursor_row_;
        return;
    }
    // row is 1-based, so cells_[row * kColumns] begins the row below it. Going from the top down,
    // each row is read before it is overwritten; a window of one row skips the loop and is just
    // blanked.
    for (int row = y1_; row < y2_; ++row) {
        const Cell* from = &cells_[row * kColumns];
        std::copy(from + x1_ - 1, from + x2_, &cells_[(row - 1) * kColumns] + x1_ - 1);
    }
    Cell* last = &cells_[(y2_ - 1) * kColumns];
    std::fill(last + x1_ - 1, last + x2_, Cell{' ', attr_});
}

int Model::WhereX() const { return cursor_column_ - x1_ + 1; }
int Model::WhereY() const { return cursor_row_ - y1_ + 1; }

std::string Model::RowText(int row) const {
    std::string text;
    size_t kept = 0;
    for (int column = 1; column <= kColumns; ++column) {
        uint8_t code = At(column, row).code;
        text += GlyphUtf8(code);
        // Counts bytes, as glyphs can take several: trailing blanks are cut after the last visible
        // glyph, and a blank row gives an empty string.
        if (code != ' ' && code != 0) kept = text.size();
    }
    text.resize(kept);
    return text;
}

std::string Model::RowBytes(int row) const {
    std::string bytes(kColumns, ' ');
    // Raw codes at full width: unlike RowText, trailing blanks and zero codes stay.
    for (int column = 1; column <= kColumns; ++column) bytes[column - 1] = At(column, row).code;
    return bytes;
}

namespace {

// Codes that the converter maps to control characters, shown as the glyphs
// the PC's character generator draws for them.
constexpr char32_t kLowGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t kHouse = U'\u2302';  // code 127

struct GlyphTable {
    char32_t code_point[256];
    // Not null-terminated, since an encoding may fill all four bytes; length tells where each
    // ends.
    char utf8[256][4];
    uint8_t length[256];
    std::pair<char32_t, uint8_t> reverse[256];  // sorted by code point

    GlyphTable() {
        for (int code = 0; code < 256; ++code) code_point[code] = static_cast<char32_t>(code);
        for (int code = 0; code < 32; ++code) code_point[code] = kLowGlyphs[code];
        code_point[127] = kHouse;
        // The upper half from the C library's code page 437 converter, in one
        // call, to UTF-8 (which needs no second converter module loaded).
        for (int code = 0x80; code < 0x100; ++code) code_point[code] = U'?';
        // If the converter cannot be opened, the whole upper half stays '?'.
        if (iconv_t cd = iconv_open("UTF-8", "CP437"); cd != reinterpret_cast<iconv_t>(-1)) {
            char in[0x80], out[0x80 * 4];
            for (int code = 0x80; code < 0x100; ++code) in[code - 0x80] = static_cast<char>(code);
            char* in_p = in;
            char* out_p = out;
            size_t in_left = sizeof in, out_left = sizeof out;
            // Where it stops, the codes from there on keep '?'.
            iconv(cd, &in_p, &in_left, &out_p, &out_left);
            std::string_view rest(out, static_cast<size_t>(out_p - out));
            for (int code = 0x80; code < 0x100 && !rest.empty(); ++code) {
                // The output holds one character for each input code in order, so decoding it from
                // the front pairs them up again.
                const utf8::Front front = utf8::DecodeFront(rest);
                if (front.kind != utf8::Front::kCharacter) break;
                code_point[code] = front.code_point;
                rest.remove_prefix(front.length);
            }
            iconv_close(cd);
        }
        for (int code = 0; code < 256; ++code) {
            const std::string text = utf8::Encode(code_point[code]);
            text.copy(utf8[code], sizeof utf8[code]);
            length[code] = static_cast<uint8_t>(text.size());
            reverse[code] = {code_point[code], static_cast<uint8_t>(code)};
        }
        // Equal code points end up ordered by code, lowest first.
        std::sort(std::begin(reverse), std::end(reverse));
    }
};

const GlyphTable& Glyphs() {
    static const GlyphTable table;
    return table;
}

}  // namespace

std::string_view GlyphUtf8(uint8_t code) {
    const GlyphTable& t = Glyphs();
    // The view points into the static table and so stays valid after the call.
    return {t.utf8[code], t.length[code]};
}

int FromUnicode(char32_t code_point) {
    if (code_point == 0) return 0;
    // Answered without the table because code 0 is also drawn as a space: the search would find 0
    // for U+0020 instead of 32.
    if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
    const GlyphTable& t = Glyphs();
    // Paired with 0, the key sorts before every entry of the same code point, so the lowest
    // matching code is found, such as 127 for U+2302.
    auto it = std::lower_bound(std::begin(t.reverse), std::end(t.reverse),
                               std::pair<char32_t, uint8_t>{code_point, 0});
    if (it == std::end(t.reverse) || it->first != code_point) return -1;
    return it->second;
}

}  // namespace console
