/*
 * Feeds bytes to a libvterm terminal and reads its cells back as UTF-8 rows and a cursor position,
 * both counted from 1, while the terminal's own answers reach the reply function as Write runs.
 */
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include "platform/model/utf8.h"

namespace screen {

VtermScreen::VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply)
    : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns), reply_(std::move(reply)) {
    vterm_set_utf8(vt_, 1);
    if (reply_) {
        // The callback keeps this object's address, so the object must stay where it was built for
        // as long as vt_ lives.
        vterm_output_set_callback(
            vt_,
            [](const char* bytes, size_t length, void* user) {
                static_cast<VtermScreen*>(user)->reply_(std::string_view(bytes, length));
            },
            this);
    }
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Write(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
}

std::string VtermScreen::RowText(int row) const {
    std::string text;
    if (row < 1 || row > rows_) return text;
    for (int column = 0; column < columns_;) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
        // An empty cell holds no character but still takes a column; the blank keeps the text
        // after it in place.
        if (cell.chars[0] == 0) text += ' ';
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            utf8::Append(text, cell.chars[i]);
        // A double-width character advances two columns, which skips the second cell it covers.
        column += cell.width > 0 ? cell.width : 1;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

Position VtermScreen::Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

}  // namespace screen
