// What tests read off a text screen, one way for the console model (runs in
// process) and for a terminal emulator's screen (the pseudo-terminal harness,
// the frame encoder's tests): rows as UTF-8 with trailing blanks cut, the
// cursor, the whole screen. Rows and columns count from 1.
#pragma once

#include <ostream>
#include <string>

#include "platform/model/console_model.h"

namespace screen {

struct Position {
    int row = 0;
    int column = 0;
    bool operator==(const Position&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "row " << p.row << ", column " << p.column;
}

class Reader {
public:
    virtual ~Reader() = default;
    virtual int rows() const = 0;
    virtual std::string RowText(int row) const = 0;  // "" outside the screen
    virtual Position Cursor() const = 0;

    // Rows from..to, each ended by a line end.
    std::string Rows(int from, int to) const {
        std::string text;
        for (int row = from; row <= to; ++row) text += RowText(row) + "\n";
        return text;
    }
    // Every row numbered, and the cursor: for failure messages.
    std::string ScreenText() const {
        std::string text;
        for (int row = 1; row <= rows(); ++row) {
            if (row < 10) text += ' ';
            text += std::to_string(row) + "|" + RowText(row) + "\n";
        }
        const Position c = Cursor();
        text +=
            "cursor row " + std::to_string(c.row) + ", column " + std::to_string(c.column) + "\n";
        return text;
    }
};

// The console model as a screen (code page 437 shown as Unicode).
class ModelReader : public Reader {
public:
    explicit ModelReader(const console::Model& model) : model_(model) {}
    int rows() const override { return console::Model::kRows; }
    std::string RowText(int row) const override {
        return row >= 1 && row <= rows() ? model_.RowText(row) : std::string();
    }
    Position Cursor() const override { return {model_.CursorRow(), model_.CursorColumn()}; }

private:
    const console::Model& model_;
};

inline std::string Rows(const console::Model& model, int from, int to) {
    return ModelReader(model).Rows(from, to);
}
inline Position CursorOf(const console::Model& model) { return ModelReader(model).Cursor(); }

}  // namespace screen
