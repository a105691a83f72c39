#include "platform/term/terminfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Entries of ncurses-base: those drawn with the ANSI sequences pass (padding
// and all), the others are refused; no TERM or no entry says nothing.
TEST(Terminfo, OnlyTerminalsThatTakeTheAnsiCursorAddressing) {
    struct Case {
        const char* term;
        const char* why;
    } const cases[] = {
        {"xterm", nullptr},
        {"linux", nullptr},
        {"screen", nullptr},
        {"vt100", nullptr},  // cup with padding
        {"no-such-terminal", nullptr},
        {"", nullptr},
        {"dumb", "cannot place the cursor"},
        {"vt52", "does not take the ANSI (VT100) cursor addressing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const char* why = terminfo::Unsuitable(c.term);
        EXPECT_EQ(why ? std::string(why) : "-", c.why ? std::string(c.why) : "-");
    }
    EXPECT_EQ(terminfo::Unsuitable(nullptr), nullptr);
}

}  // namespace
