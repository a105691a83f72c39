// A libvterm terminal: what a real terminal makes of the bytes written to it,
// read as a screen.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/screen.h"

struct VTerm;
struct VTermScreen;

namespace screen {

class VtermScreen : public Reader {
public:
    // `reply` gets what the terminal answers (cursor reports and the like).
    VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply = {});
    ~VtermScreen() override;
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Write(std::string_view bytes);
    void Resize(int rows, int columns);  // keeps the top-left

    int rows() const override { return rows_; }
    std::string RowText(int row) const override;
    Position Cursor() const override;

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, columns_;
    std::function<void(std::string_view)> reply_;
};

}  // namespace screen
