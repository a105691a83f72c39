/*
 * Checks the encoder in two ways: its bytes are played into a libvterm screen that must then match
 * the model, and where only the differences may be sent the bytes themselves are compared. The
 * models are built by writing through Put, so cells and cursor come about as they do on a console.
 * Encode is tried on fixed pairs of screens, FrameEncoder on successive frames, where each result
 * depends on the frame before.
 */
#include "platform/term/frame_encoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace {

using console::Model;

// A libvterm screen of 25x80: what a real terminal makes of the bytes.
class Terminal : public screen::VtermScreen {
public:
    Terminal() : VtermScreen(25, 80) {}
    std::string Row(int row) const { return RowText(row); }
    // Every row and the cursor as the model has them.
    void ExpectShows(const Model& model) const {
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(Row(row), model.RowText(row)) << "row " << row;
        EXPECT_EQ(Cursor(), screen::CursorOf(model));
    }
};

// Text written at (column, row), as the console writes it.
struct Text {
    int column, row;
    std::string cp437;
};
// The cursor is placed last because Put moves it: without that it would stay behind the last text.
Model Screen(const std::vector<Text>& texts, int cursor_column = 1, int cursor_row = 1) {
    Model m;
    for (const Text& t : texts) {
        m.GotoXY(t.column, t.row);
        for (char c : t.cp437) m.Put(static_cast<uint8_t>(c));
    }
    m.GotoXY(cursor_column, cursor_row);
    return m;
}

// Every code that shows a glyph (7, 8, 10 and 13 are controls when written).
std::string AllGlyphs() {
    // 252 codes, more than three rows of 80, so the text runs over row ends. Code 0 is among them,
    // which a std::string can hold.
    std::string s;
    for (int c = 0; c < 256; ++c)
        if (c != 7 && c != 8 && c != 10 && c != 13) s += static_cast<char>(c);
    return s;
}

struct PairCase {
    const char* name;
    Model from, to;
};

TEST(FrameEncoder, TurnsOneScreenIntoTheOther) {
    const Model blank;
    const Model box = Screen(
        {{1, 1, "\xC9\xCD\xCD\xBB"}, {1, 2, "\xBA\xB0\xB1\xBA"}, {1, 3, "\xC8\xCD\xCD\xBC"}}, 5, 3);
    // Column 80 has cases of its own because Encode counts the cursor as unknown after writing
    // there and must move before the next cell. The bottom row gets 79 characters, which leaves
    // its last cell blank with the cursor on it.
    const PairCase cases[] = {
        {"box drawing on a blank screen", blank, box},
        {"box cleared again", box, blank},
        {"every glyph", blank, Screen({{1, 2, AllGlyphs()}}, 1, 10)},
        {"a line changed in its middle", Screen({{1, 12, "Podaj haslo: abc"}}, 17, 12),
         Screen({{1, 12, "Podaj xaslo: abd"}}, 1, 13)},
        {"last column of each row", blank,
         Screen({{80, 1, "a"}, {80, 2, "b"}, {80, 24, "\xC4"}}, 80, 25)},
        {"cells either side of the last column", Screen({{78, 5, "xyz"}}),
         Screen({{79, 5, "QRSTU"}}, 3, 6)},
        {"cursor moved only", Screen({{1, 1, "abc"}}, 4, 1), Screen({{1, 1, "abc"}}, 40, 20)},
        {"bottom row", blank, Screen({{1, 25, std::string(79, '\xDB')}}, 80, 25)},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal for each case: the first Encode takes it to be blank with the cursor at
        // the top-left.
        Terminal terminal;
        terminal.Write(term::Encode(blank, c.from));
        terminal.ExpectShows(c.from);
        terminal.Write(term::Encode(c.from, c.to));
        terminal.ExpectShows(c.to);
    }
}

TEST(FrameEncoder, RandomScreensInTurn) {
    // A fixed seed, so a failing frame comes back on the next run.
    std::mt19937 random(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Terminal terminal;
    term::FrameEncoder encoder;
    // Kept from frame to frame, so a frame changes at most 30 * 12 = 360 cells, and sometimes
    // none.
    Model model;
    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        for (int writes = pick(0, 30); writes > 0; --writes) {
            // Text starts no lower than row 24: 12 characters from column 80 then reach row 25 at
            // most and cannot scroll the screen.
            model.GotoXY(pick(1, 80), pick(1, 24));
            for (int n = pick(1, 12); n > 0; --n) {
                uint8_t code = static_cast<uint8_t>(pick(0, 255));
                if (code == 7 || code == 8 || code == 10 || code == 13) code = ' ';
                model.Put(code);
            }
        }
        model.GotoXY(pick(1, 80), pick(1, 25));
        // A whole redraw halfway, over a terminal that already shows something, must give the same
        // picture.
        if (frame == 30) encoder.Invalidate();
        terminal.Write(encoder.Next(model));
        terminal.ExpectShows(model);
    }
}

TEST(FrameEncoder, SendsOnlyWhatChanged) {
    const Model abc = Screen({{1, 3, "abc"}}, 4, 3);
    // The same letters in another attribute, with the cursor back at column 4: only attributes
    // differ from abc.
    Model colours = abc;
    colours.set_attr(0x1E);
    colours.GotoXY(1, 3);
    for (char c : std::string("abc")) colours.Put(static_cast<uint8_t>(c));
    // In the last case the cursor starts at column 4, moves to column 2 and stands at 3 after the
    // glyph, whose three bytes fill one cell; hence the closing move to 4. Its literal is split
    // because the c would be read as a hex digit.
    struct Case {
        const char* name;
        Model from, to;
        std::string bytes;
    } cases[] = {
        {"unchanged frame", abc, abc, ""},
        {"attributes are not drawn", abc, colours, ""},
        {"adjacent cells need one move", Model(), Screen({{5, 3, "AB"}}, 7, 3), "\x1b[3;5HAB"},
        {"a cell at the cursor needs none", Model(), Screen({{1, 1, "X"}}, 2, 1), "X"},
        {"cursor alone", abc, Screen({{1, 3, "abc"}}, 1, 9), "\x1b[9;1H"},
        {"a box-drawing glyph in UTF-8", abc,
         Screen({{1, 3,
                  "a\xC4"
                  "c"}},
                4, 3),
         "\x1b[3;2H\xE2\x94\x80\x1b[3;4H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(term::Encode(c.from, c.to), c.bytes);
    }
}

TEST(FrameEncoder, FirstFrameClearsAndLaterOnlyDiffers) {
    term::FrameEncoder encoder;
    const Model screen = Screen({{1, 1, "hello"}}, 6, 1);
    std::string first = encoder.Next(screen);
    // No move is sent: clearing leaves the cursor where hello starts, and hello ends at the
    // model's cursor.
    EXPECT_EQ(first, "\x1b[0m\x1b[H\x1b[2Jhello");
    EXPECT_EQ(encoder.Next(screen), "");
    encoder.Invalidate();
    EXPECT_EQ(encoder.Next(screen), first);
}

}  // namespace
