// The 80x25 text screen as state: cells of code page 437 codes and attributes,
// the window and the cursor. No I/O.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

struct Cell {
    uint8_t code = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

class Model {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    explicit Model(uint8_t attr = 0x07);

    // Window in screen coordinates (1-based, inclusive); invalid ones ignored.
    void SetWindow(int x1, int y1, int x2, int y2);
    void Clear();                      // window blanked in attr(), cursor at (1,1)
    void GotoXY(int column, int row);  // window-relative; ignored outside
    // Writes one code at the cursor; 7, 8, 10, 13 act as controls. Returns true
    // for a bell (7), which the console turns into a beep.
    bool Put(uint8_t code);
    // Writes every code of the text as Put does; returns the number of bells.
    int PutText(std::string_view text);

    int WhereX() const;  // window-relative
    int WhereY() const;
    int CursorColumn() const { return cursor_column_; }  // screen, 1-based
    int CursorRow() const { return cursor_row_; }
    int WindowLeft() const { return x1_; }
    int WindowTop() const { return y1_; }
    int WindowRight() const { return x2_; }
    int WindowBottom() const { return y2_; }

    uint8_t attr() const { return attr_; }
    void set_attr(uint8_t attr) { attr_ = attr; }

    // Screen, 1-based; outside it, the nearest cell.
    const Cell& At(int column, int row) const {
        return cells_[(std::clamp(row, 1, kRows) - 1) * kColumns + std::clamp(column, 1, kColumns) -
                      1];
    }
    // Row as UTF-8 (each code page 437 code as its Unicode character), trailing blanks cut.
    std::string RowText(int row) const;
    // Row as code page 437 bytes, all 80 columns.
    std::string RowBytes(int row) const;

    bool operator==(const Model&) const = default;

private:
    void NewLine();
    [[gnu::noinline]] int PutTextWrapping(std::string_view text);  // PutText's general loop
    std::array<Cell, kColumns * kRows> cells_{};
    uint8_t attr_;
    int x1_ = 1, y1_ = 1, x2_ = kColumns, y2_ = kRows;
    int cursor_column_ = 1, cursor_row_ = 1;
};

// The Unicode character (as UTF-8) that code page 437 shows for this code.
std::string_view GlyphUtf8(uint8_t code);
// The code page 437 code for this Unicode code point, or -1 when it has none.
int FromUnicode(char32_t code_point);

}  // namespace console
