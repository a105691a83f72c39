// The real talumo in a pseudo-terminal, read back through libvterm.
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/calculator_fixture.h"

namespace {

// A calculation that fills the store, in a sanitizer build on a busy machine.
constexpr std::chrono::seconds kLongRun{120};

using bigcalc::testing::ExactPower;
using bigcalc::testing::FileBytes;
using bigcalc::testing::ResultFile;
using bigcalc::testing::WriteFileBytes;

const std::string kTitle = "TALUMO v1.1 - (c) Pracownia Obliczen 2026";

class TalumoInTerminal : public test_support::InScratchDirectory {
protected:
    e2e::PtyProcess Start(std::vector<int> blocked = {}, std::vector<int> ignored = {}) {
        return e2e::PtyProcess({.path = e2e::BinaryPath("talumo"),
                                .cwd = dir().string(),
                                .blocked_signals = std::move(blocked),
                                .ignored_signals = std::move(ignored)});
    }
};

TEST_F(TalumoInTerminal, CompleteRun) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), kTitle + ".");
    EXPECT_EQ(p.RowText(2), "Argumenty musza byc liczbami naturalnymi, dodatnimi!");
    p.Send("2\r");
    ASSERT_TRUE(p.WaitForRow(4, "Podaj wykladnik potegi :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("100\r");
    ASSERT_TRUE(p.WaitForRow(5, ExactPower(2, 100), e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), "Dzialanie           : 2^100            " + kTitle);
    EXPECT_EQ(p.RowText(2), "Obliczam            : 100.00%");
    EXPECT_EQ(p.RowText(3), "Ilosc cyfr w wyniku : 31");
    EXPECT_EQ(p.RowText(4),
              "═════════════════════════════════[ TALUMO.TXT ]═════════════════════════════════");
    p.Send("x");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
    EXPECT_EQ(p.RowText(2), kTitle + ".");
    EXPECT_EQ(p.RowText(3), "Wynik w pliku TALUMO.TXT.");
    EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, "2^100", ExactPower(2, 100)));
}

TEST_F(TalumoInTerminal, RefusalsAndTheStoresBound) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("-1\r");
    ASSERT_TRUE(p.WaitForRow(4, "Podstawa musi byc liczba od 0 do 1000000!", e2e::kDefaultWait))
        << p.ScreenText();
    ASSERT_TRUE(p.WaitForRow(5, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("2\r49814\r");
    ASSERT_TRUE(p.WaitForRow(7, "Za duzy wynik dla pamieci 15000 cyfr!", e2e::kDefaultWait))
        << p.ScreenText();
    ASSERT_TRUE(p.WaitForRow(8, "Podaj wykladnik potegi :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("49813\r");
    ASSERT_TRUE(p.WaitForRow(3, "Ilosc cyfr w wyniku : 14996", kLongRun)) << p.ScreenText();
    ASSERT_TRUE(p.WaitForRow(2, "Obliczam            : 100.00%", e2e::kDefaultWait))
        << p.ScreenText();
    const std::string digits = ExactPower(2, 49813);
    ASSERT_TRUE(p.WaitForRow(25, digits.substr(digits.size() / 80 * 80), kLongRun))
        << p.ScreenText();
    p.Send("\x1bOP");  // F1
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
    EXPECT_EQ(p.RowText(3), "Wynik w pliku TALUMO.TXT.");
    EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, "2^49813", digits));
}

TEST_F(TalumoInTerminal, AKeystrokeInterruptsAndCtrlCEnds) {
    struct Case {
        const char* name;
        const char* key;
        int code;
        int row;
        const char* shown;
        std::vector<int> blocked{}, ignored{};  // by the parent
    };
    const Case cases[] = {
        {"keystroke", "x", 0, 2, "Operacja przerwana!"},
        {"Ctrl-C", "\x03", 255, 3, "Ilosc cyfr w wyniku : 1^C"},
        {"keystroke, SIGIO blocked", "x", 0, 2, "Operacja przerwana!", {SIGIO}},
        {"keystroke, SIGIO ignored", "x", 0, 2, "Operacja przerwana!", {}, {SIGIO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("TALUMO.TXT", "earlier");
        auto p = Start(c.blocked, c.ignored);
        ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait))
            << p.ScreenText();
        p.Send("1\r100000000\r");
        ASSERT_TRUE(p.WaitUntil([&] { return p.RowText(2).find('%') != std::string::npos; },
                                e2e::kDefaultWait))
            << p.ScreenText();
        p.Send(c.key);
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), c.code);
        if (c.code == 255) {
            EXPECT_EQ(p.RowText(c.row).substr(0, 22), "Ilosc cyfr w wyniku : ");
            EXPECT_NE(p.RowText(c.row).find("^C"), std::string::npos) << p.ScreenText();
        } else {
            EXPECT_EQ(p.RowText(c.row), c.shown) << p.ScreenText();
        }
        EXPECT_EQ(FileBytes("TALUMO.TXT"), "earlier");
    }
}

// Typing that comes in one write (a paste) reaches the number line whole. A
// megabyte of it is read as it comes (past the keyboard's bound, dropped), so
// a Ctrl-C at its end is seen at once: the break ends the program at the next
// key, ahead of the digits still waiting.
TEST_F(TalumoInTerminal, BurstsAtTheNumberLine) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    std::string digits;
    for (int i = 0; i < 60; ++i) digits += static_cast<char>('0' + i % 10);
    p.Send(digits);
    EXPECT_TRUE(p.WaitForRow(4, digits.substr(55), e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "Podaj podstawe potegi  : " + digits.substr(0, 55));

    const std::string chunk(64 * 1024, '7');
    for (int i = 0; i < 16 && !p.exited(); ++i) {
        p.Send(chunk);
        p.Pump();
    }
    p.Send("\x03");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 255) << p.ScreenText();
    EXPECT_TRUE(p.RowText(4).ends_with("^C")) << p.ScreenText();
}

// A flood of resizes during a calculation, one every fifth of a millisecond:
// the screen is drawn whole again at the pace of frames (one per 16 ms), not
// once for each signal, however long the flood takes to send.
TEST_F(TalumoInTerminal, AFloodOfResizesIsRedrawnAtTheFramePace) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("1\r400000000\r");
    ASSERT_TRUE(
        p.WaitUntil([&] { return p.RowText(2).find('%') != std::string::npos; }, e2e::kDefaultWait))
        << p.ScreenText();
    auto whole_frames = [&] {
        size_t n = 0;
        for (size_t at = 0; (at = p.Output().find("\x1b[2J", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    const size_t before = whole_frames();
    const auto start = std::chrono::steady_clock::now();
    constexpr int kSignals = 1000;
    for (int i = 0; i < kSignals; ++i) {
        p.Signal(SIGWINCH);
        p.Pump();
        usleep(200);
    }
    p.Send("x");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    const auto frames = (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds{16};
    EXPECT_LE(whole_frames() - before, static_cast<size_t>(frames) + 2);
}

// Started in the background from a shell with job control, the program waits
// there (its terminal set-up stopped) and sets up when brought to the foreground.
TEST_F(TalumoInTerminal, StartedInTheBackgroundRunsOnceInTheForeground) {
    e2e::PtyProcess shell({.path = "/bin/bash",
                           .args = {"--norc", "--noprofile", "-i"},
                           .cwd = dir().string(),
                           .env = {"PS1=$ "}});
    ASSERT_TRUE(shell.WaitForText("$", e2e::kDefaultWait)) << shell.ScreenText();
    shell.Send("set -b; " + e2e::BinaryPath("talumo") + " &\r");  // -b: job news at once
    EXPECT_TRUE(shell.WaitForText("Stopped", e2e::kDefaultWait)) << shell.ScreenText();
    shell.Send("fg\r");
    ASSERT_TRUE(shell.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait))
        << shell.ScreenText();
    shell.Send("2\r");
    ASSERT_TRUE(shell.WaitForRow(4, "Podaj wykladnik potegi :", e2e::kDefaultWait))
        << shell.ScreenText();
    shell.Send("\x03");
    ASSERT_TRUE(shell.WaitForText("^C", e2e::kDefaultWait)) << shell.ScreenText();
    shell.Send("echo status $?\r");
    EXPECT_TRUE(shell.WaitForText("status 255", e2e::kDefaultWait)) << shell.ScreenText();
    EXPECT_FALSE(shell.WaitForText("cannot set up", std::chrono::milliseconds{0}));
    shell.Send("exit\r");
    EXPECT_EQ(shell.WaitExit(e2e::kDefaultWait), 0);
}

// Alt combinations that begin with the Esc byte, and characters that code
// page 437 lacks, are keys without a character: the number line ignores them.
TEST_F(TalumoInTerminal, NumberLineIgnoresKeysWithoutACharacter) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("1");
    for (const char* key : {"\x1b ", "\x1b[", "\x1b\x01", "\xc5\x82"}) {
        p.Send(key);  // Alt-Space, Alt-[, Ctrl-Alt-A, l with stroke
        ASSERT_TRUE(p.WaitUntilInputTaken(e2e::kDefaultWait)) << p.ScreenText();
    }
    p.Send("2\r");
    ASSERT_TRUE(p.WaitForRow(4, "Podaj wykladnik potegi :", e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "Podaj podstawe potegi  : 12");
}

TEST_F(TalumoInTerminal, NotANumberIsRuntimeError106) {
    auto p = Start();
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("12a\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 106);
    EXPECT_NE(p.Output().find("Runtime error 106 at "), std::string::npos);
}

}  // namespace
