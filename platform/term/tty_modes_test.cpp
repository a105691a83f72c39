/*
 * Checks the mode functions on termios values built in memory, with no terminal opened: first that
 * a process id survives the round trip through RawModes and HolderOf, then which modes GivenBack
 * keeps and which it turns into line mode.
 */
#include "platform/term/tty_modes.h"

#include <gtest/gtest.h>

namespace {

// A terminal's modes as the kernel starts a pseudo-terminal, -ixon besides.
termios Start() {
    termios modes{};
    modes.c_iflag = ICRNL;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = B38400 | CS8 | CREAD | HUPCL;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
    modes.c_cc[VINTR] = 003;
    modes.c_cc[VMIN] = 1;
    return modes;
}

TEST(TtyModes, RawModesNameTheirHolder) {
    // The ids sit at the edges of the three slots: 255 fills the first, 256 needs the second,
    // 65536 the third, and 4194303 sets all 22 bits.
    for (pid_t pid : {1, 255, 256, 65536, 4194303}) {
        SCOPED_TRACE(pid);
        const termios raw = term::RawModes(Start(), pid);
        EXPECT_EQ(term::HolderOf(raw), pid);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_FALSE(term::SameModes(raw, term::RawModes(Start(), pid + 1)));
    }
    EXPECT_EQ(term::HolderOf(Start()), 0);
    termios foreign = Start();
    foreign.c_lflag &= ~(ICANON | ECHO);  // raw, by a program that names nobody
    EXPECT_EQ(term::HolderOf(foreign), 0);
}

TEST(TtyModes, WhatIsGivenBack) {
    const termios start = Start();
    EXPECT_TRUE(term::SameModes(term::GivenBack(start, false), start));
    const termios held = term::RawModes(start, 1234);
    EXPECT_TRUE(term::SameModes(term::GivenBack(held, true), held)) << "its holder's, it runs";
    // Both count as left behind: one names a holder that no longer runs, the other carries no
    // stamp.
    for (const termios& left : {held, term::RawModes(start, 0)}) {
        const termios back = term::GivenBack(left, false);
        EXPECT_EQ(back.c_lflag & (ICANON | ECHO | ISIG),
                  static_cast<tcflag_t>(ICANON | ECHO | ISIG));
        EXPECT_EQ(back.c_iflag & ICRNL, static_cast<tcflag_t>(ICRNL));
        EXPECT_EQ(term::HolderOf(back), 0);
        EXPECT_EQ(back.c_cc[VINTR], 003);
        EXPECT_EQ(back.c_cc[VEOF], 004) << "an editing key left undefined is set";
    }
}

}  // namespace
