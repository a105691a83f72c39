/*
 * Drives the console through a scripted backend: a test queues keys and breaks, runs a body with
 * RunScripted, then compares the exit code, the value read, the screen or the tones. The script is
 * queued before the run starts, and a read that outlasts it ends the run with kScriptExhausted.
 * Number syntax and line editing come first, then breaks, the presented screen and cursor, and the
 * bell.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_run.h"

namespace {

using platform::ScriptedBackend;
using platform::testing::Rows;
using platform::testing::RunScripted;

// One typed script and its outcome. The value is compared only when exit_code is 0; in the rows
// that fail with 106 it is a filler.
struct NumberCase {
    const char* name;
    std::string typed;
    int exit_code;  // 0: a number
    int32_t value;
};

TEST(ReadWholeNumber, Syntax) {
    // The last row types 33 characters, but the token ends after 32 of them, so the 7 is lost and
    // the value is 0. In "sign, blank, digits" the token is the sign alone, which is no number.
    const NumberCase kCases[] = {
        {"plain", "42\r", 0, 42},
        {"minus", "-5\r", 0, -5},
        {"plus", "+7\r", 0, 7},
        {"hex", "$1F\r", 0, 31},
        {"hex lower case, all 32 bits", "$ffffffff\r", 0, -1},
        {"hex with leading zeros past eight digits", "$000000001F\r", 0, 31},
        {"negative hex", "-$10\r", 0, -16},
        {"leading zeros", "0000000000000000000000000000012\r", 0, 12},
        {"largest", "2147483647\r", 0, 2147483647},
        {"smallest", "-2147483648\r", 0, INT32_MIN},
        {"two numbers on a line: the first", "2 3\r", 0, 2},
        {"blanks before", "   9   \r", 0, 9},
        {"empty lines before", "\r  \r\r5\r", 0, 5},
        {"rest of line dropped", "8 and more\r", 0, 8},
        {"too large", "2147483648\r", 106, 0},
        {"too small", "-2147483649\r", 106, 0},
        {"digits then a letter", "12a\r", 106, 0},
        {"a word", "abc\r", 106, 0},
        {"sign alone", "-\r", 106, 0},
        {"sign, blank, digits", "- 5\r", 106, 0},
        {"dollar alone", "$\r", 106, 0},
        {"hex past 32 bits", "$100000000\r", 106, 0},
        {"hex digit wrong", "$1G\r", 106, 0},
        {"decimal point", "1.5\r", 106, 0},
        {"a letter of the code page's upper half", std::string{'1', '\x82', '2', '\r'}, 106, 0},
        {"only the first 32 characters count", std::string(32, '0') + "7\r", 0, 0},
    };
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        backend.Type(c.typed);
        // No row expects -999, so a read that left the value unset would show.
        int32_t value = -999;
        int code = RunScripted(backend, [&] { value = console::read_whole_number(); });
        EXPECT_EQ(code, c.exit_code);
        if (c.exit_code == 0) {
            EXPECT_EQ(value, c.value);
        }
        // Only the start is compared, because the address that follows depends on where the code
        // was loaded.
        if (c.exit_code == 106) {
            EXPECT_TRUE(backend.standard_output().starts_with("Runtime error 106 at "));
        }
    }
}

// Keys are given as key words and not as text, so that a row can also press keys without a
// character, such as Up.
struct EchoCase {
    const char* name;
    std::vector<uint16_t> keys;
    int32_t value;
    std::string rows;  // rows 1..3
    int cursor_column, cursor_row;
};

TEST(ReadWholeNumber, EchoesAndEditsTheLine) {
    using keys::ForCharacter;
    const uint16_t bs = keys::kBackspace, esc = keys::kEsc, enter = keys::kEnter;
    auto k = [](char ch) { return ForCharacter(static_cast<uint8_t>(ch)); };
    // The prompt takes columns 1 to 6, so typing starts in column 7. In "empty lines are read
    // past" the first Enter leads to row 2, the second to row 3, and the one after the 6 leaves
    // the cursor on row 4. The blanks at the end of a row do not appear in the expected text,
    // hence "Base?" there.
    const EchoCase kCases[] = {
        {"typed digits stay, cursor on the next line",
         {k('1'), k('2'), enter},
         12,
         "Base? 12\n\n\n",
         1,
         2},
        {"backspace erases the last",
         {k('1'), k('9'), bs, k('2'), enter},
         12,
         "Base? 12\n\n\n",
         1,
         2},
        {"backspace on an empty line does nothing",
         {bs, bs, k('3'), enter},
         3,
         "Base? 3\n\n\n",
         1,
         2},
        {"esc erases all", {k('7'), k('7'), esc, k('4'), enter}, 4, "Base? 4\n\n\n", 1, 2},
        {"empty lines are read past",
         {enter, k(' '), enter, k('6'), enter},
         6,
         "Base?\n\n6\n",
         1,
         4},
        {"keys without a character are ignored",
         {keys::kUp, keys::kTab, k('5'), enter},
         5,
         "Base? 5\n\n\n",
         1,
         2},
    };
    for (const EchoCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        for (uint16_t word : c.keys) backend.Press(word);
        int32_t value = 0;
        int code = RunScripted(backend, [&] {
            console::write_text("Base? ");
            value = console::read_whole_number();
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Rows(backend.screen(), 1, 3), c.rows);
        EXPECT_EQ(backend.screen().CursorColumn(), c.cursor_column);
        EXPECT_EQ(backend.screen().CursorRow(), c.cursor_row);
    }
}

// A line longer than the rest of the row goes on in the next one; Backspace
// and Esc take it back across that row's start, on every row it took.
TEST(ReadWholeNumber, EditingCrossesAWrappedRow) {
    const std::string zeros(80, '0');  // after "Base? ": 74 on the first row, 6 on the next
    // In the first case 78 of the 80 zeros are taken back, and the 2 typed after them makes "002".
    // In the second, 73 zeros stay and the 3 fills the row to column 80, so the cursor wraps to
    // row 2 and Enter takes it to row 3. Its value is 0 because the 3 is the 74th character, past
    // the 32 that are parsed.
    struct Case {
        const char* name;
        int row;  // of the prompt
        std::string typed;
        int32_t value;
        std::string rows;  // the prompt's row (as it then stands) and the next
        int cursor_row;    // in column 1
    } const kCases[] = {
        {"backspace into the row above", 1, zeros + std::string(78, '\b') + "2\r", 2,
         "Base? 002\n\n", 2},
        {"backspace past the row's start, then type on", 1, zeros + std::string(7, '\b') + "3\r", 0,
         "Base? " + std::string(73, '0') + "3\n\n", 3},  // the row is full again
        {"esc erases both rows", 1, zeros + "\x1b" + "4\r", 4, "Base? 4\n\n", 2},
        {"wrapped on the last row, which scrolled", 25, zeros + "\x1b" + "7\r", 7, "Base? 7\n\n",
         25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        backend.Type(c.typed);
        int32_t value = -1;
        int code = RunScripted(backend, [&] {
            console::gotoxy(1, c.row);
            console::write_text("Base? ");
            value = console::read_whole_number();
        });
        const console::Model& screen = backend.screen();
        // A prompt on row 25 moves up to row 24 when the zeros wrap and the screen scrolls.
        // Erasing them does not scroll it back.
        const int prompt_row = c.row == 25 ? 24 : c.row;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Rows(screen, prompt_row, prompt_row + 1), c.rows);
        EXPECT_EQ(screen.CursorColumn(), 1);
        EXPECT_EQ(screen.CursorRow(), c.cursor_row);
    }
}

TEST(ReadWholeNumber, LineHoldsAtMost126Characters) {
    ScriptedBackend backend;
    // The last four ones find the line full: they are neither stored nor echoed, but Enter still
    // ends the line.
    backend.Type(std::string(130, '1') + "\r");
    int code = RunScripted(backend, [] { console::read_whole_number(); });
    EXPECT_EQ(code, 106);  // 32 ones: too large
    // The 126 characters stand as 80 on the first row and 46 on the second.
    EXPECT_EQ(backend.screen().RowText(1) + backend.screen().RowText(2), std::string(126, '1'));
}

TEST(ReadWholeNumber, NextReadStartsOnAFreshLine) {
    ScriptedBackend backend;
    // The 2 goes with the rest of its line, so the second read starts at the 3.
    backend.Type("1 2\r3\r");
    int32_t first = 0, second = 0;
    int code = RunScripted(backend, [&] {
        first = console::read_whole_number();
        second = console::read_whole_number();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 3);
}

TEST(ReadWholeNumber, ScriptUsedUpEndsTheRun) {
    ScriptedBackend backend;
    // Without an Enter the read goes on waiting after the 2, and the script has nothing more to
    // give it.
    backend.Type("12");
    EXPECT_EQ(RunScripted(backend, [] { console::read_whole_number(); }),
              platform::kScriptExhausted);
    EXPECT_EQ(backend.screen().RowText(1), "12");
}

TEST(ReadWholeNumber, BreakWhileTyping) {
    ScriptedBackend backend;
    backend.Type("12");
    backend.Break(platform::When::Waiting());  // once the typed keys are taken
    backend.Type("3\r");
    EXPECT_EQ(RunScripted(backend, [] { console::read_whole_number(); }), 255);
    // The "3" queued behind the break is not echoed: the break is acted on before another key is
    // taken.
    EXPECT_EQ(Rows(backend.screen(), 1, 2), "12^C\n\n");
}

// Every write statement writes first, then acts on a pending break.
TEST(Break, WriteStatementsWriteThenStop) {
    struct BreakCase {
        const char* name;
        void (*write)();
        const char* rows;  // rows 1..2
    };
    const BreakCase kCases[] = {
        {"write_text", [] { console::write_text("text"); }, "ab text^C\n\n"},
        {"write_char", [] { console::write_char('x'); }, "ab x^C\n\n"},
        {"write_int", [] { console::write_int(-12); }, "ab -12^C\n\n"},
        {"write_real", [] { console::write_real(0.5, 3, 2); }, "ab 0.50^C\n\n"},
        {"line_end", [] { console::line_end(); }, "ab\n^C\n"},
        {"write_line", [] { console::write_line("row"); }, "ab row\n^C\n"},
    };
    for (const BreakCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        // The q is there to end the polling loop below. The break queued behind it is marked by
        // the poll after that and stays pending until the write under test reaches EndWrite.
        backend.Type("q");
        backend.Break();
        bool after = false;
        int code = RunScripted(backend, [&] {
            console::write_text("ab ");
            while (!keyboard::keypressed()) {
            }
            keyboard::keypressed();  // the second poll brings the break
            c.write();
            after = true;
        });
        EXPECT_EQ(code, 255);
        // The break leaves the write without returning to the body, so the assignment behind it is
        // not reached.
        EXPECT_FALSE(after);
        EXPECT_EQ(Rows(backend.screen(), 1, 2), c.rows);
        // A break writes its "^C" on the screen and, unlike a runtime error, puts no message on
        // standard output.
        EXPECT_EQ(backend.standard_output(), "");
    }
}

TEST(Break, EmptiesTheKeyboardBuffer) {
    ScriptedBackend backend;
    backend.Break();
    backend.Type("abc");
    // Starts as true, so the test also fails if the write returns and the catch block is never
    // entered.
    bool waiting_after = true;
    int code = RunScripted(backend, [&] {
        keyboard::keypressed();
        try {
            console::write_text(".");
        } catch (...) {
            waiting_after = keyboard::keypressed();
            // Thrown on so that RunScripted still sees the end of the run and returns its 255.
            throw;
        }
    });
    EXPECT_EQ(code, 255);
    EXPECT_FALSE(waiting_after);
}

TEST(Console, WritesAndPresentsTheFinalScreen) {
    ScriptedBackend backend;
    // Context masks the attribute with 0x7F, so 0x9E becomes the 0x1E expected in the cells.
    backend.SetInitialAttribute(0x9E);  // blink bit set under the cursor
    int code = RunScripted(backend, [] {
        console::clrscr();
        console::write_int(INT32_MIN);
        console::write_char(' ');
        console::write_int(0);
        console::line_end();
        // Back to row 1 after the line end, to show that a later write leaves the rest of the row
        // as it was.
        console::gotoxy(40, 1);
        console::write_line("title");
        console::window(1, 5, 80, 25);
        console::write_text("in window");
    });
    EXPECT_EQ(code, 0);
    const console::Model& screen = backend.screen();
    // The two numbers and the blank between them take 13 columns; 26 blanks more reach column 39,
    // and the title starts in column 40.
    EXPECT_EQ(screen.RowText(1), "-2147483648 0" + std::string(26, ' ') + "title");
    EXPECT_EQ(screen.RowText(5), "in window");
    EXPECT_EQ(screen.At(1, 5).attr, 0x1E);
    // Setting the window put the cursor in its corner, column 1 of row 5, and the nine characters
    // of "in window" moved it to column 10.
    EXPECT_EQ(screen.CursorColumn(), 10);
    EXPECT_EQ(screen.CursorRow(), 5);
}

// A cursor moved without a write is shown too: before a wait, and at the end.
TEST(Console, AMovedCursorIsPresented) {
    ScriptedBackend backend;
    // The key arrives only once the program waits for it, so the cursor read after readkey is the
    // one presented before that wait.
    backend.Press(keys::ForCharacter('k'), platform::When::Waiting());
    screen::Position before_the_key;
    RunScripted(backend, [&] {
        console::write_text("abc");
        console::gotoxy(2, 5);
        keyboard::readkey();
        before_the_key = screen::CursorOf(backend.screen());
        console::window(10, 20, 30, 25);
    });
    // A Position holds the row first, so gotoxy(2, 5) is expected as {5, 2}.
    EXPECT_EQ(before_the_key, (screen::Position{5, 2}));
    // The window's corner, column 10 of row 20, where nothing was written: the end of the run
    // presented it.
    EXPECT_EQ(screen::CursorOf(backend.screen()), (screen::Position{20, 10}));
}

TEST(Console, BellBeeps) {
    ScriptedBackend backend;
    RunScripted(backend, [] { console::write_text("a\ab"); });
    EXPECT_EQ(backend.screen().RowText(1), "ab");
    // One bell makes two entries: the tone itself, then a later one of 0 hertz that ends it.
    ASSERT_EQ(backend.tones().size(), 2u);
    EXPECT_GT(backend.tones()[0].hertz, 0);
    EXPECT_EQ(backend.tones()[1].hertz, 0);
    EXPECT_GT(backend.tones()[1].at_ms, backend.tones()[0].at_ms);
}

}  // namespace
