// The real vortell binary in an 80x25 pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "vortell/expected_screens.h"
#include "vortell/vortell.h"

namespace {

using vortell_screens::kSeparator;

struct VortellRun : ::testing::Test {
    e2e::PtyProcess p{{.path = e2e::BinaryPath("vortell"),
                       .args = {},
                       .cwd = {},
                       .env = {"SDL_AUDIODRIVER=dummy"}}};

    void SetUp() override {
        ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
        ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
        ASSERT_TRUE(p.WaitUntil(
            [&] {
                return p.Cursor() == e2e::Position{10, 14};
            },
            e2e::kDefaultWait))
            << p.ScreenText();
        ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
    }
    std::string Rows(int first, int last) const { return p.Rows(first, last); }
};

TEST_F(VortellRun, PasswordAndItsCode) {
    p.Send("Haslo12");
    p.Send("x\x7f");  // Backspace, as the terminal sends it
    p.Send("3");
    // Whatever comes back while typing, the prompt row and the cursor stay.
    ASSERT_TRUE(p.WaitUntilInputTaken(e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(10), "Podaj haslo:");
    EXPECT_EQ(p.Cursor(), (e2e::Position{10, 14}));
    EXPECT_EQ(p.RowText(11), "");

    p.Send("\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(Rows(1, 25), vortell_screens::Expected("haslo123")) << p.ScreenText();
    EXPECT_EQ(p.Cursor(), (e2e::Position{21, 1}));
}

TEST_F(VortellRun, EscAbandons) {
    p.Send("abc\x1b");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(Rows(10, 14), "Podaj haslo:\n" + kSeparator + "\nProgram przerwany!\n\n\n")
        << p.ScreenText();
    EXPECT_EQ(p.Cursor(), (e2e::Position{13, 1}));
}

// The break ends the entry, though keys follow it.
TEST_F(VortellRun, InterruptKeyDuringEntry) {
    p.Send("a\x03");
    p.Send("b\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 255) << p.ScreenText();
    EXPECT_EQ(Rows(10, 12), "Podaj haslo:\n^C\n\n") << p.ScreenText();
}

// Without a sound device a refused key rings the terminal's bell, which the
// tests below count.
e2e::Options WithoutSound() {
    return {.path = e2e::BinaryPath("vortell"),
            .args = {},
            .cwd = {},
            .env = {"SDL_AUDIODRIVER=alsa", "ALSA_CARD=no_such_card"}};
}

// What the sound library says about the missing device stays off the screen.
TEST(VortellWithoutSound, BeepLeavesTheScreenAlone) {
    e2e::PtyProcess p{WithoutSound()};
    ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
    ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
    p.Send("\t");
    ASSERT_TRUE(
        p.WaitUntil([&] { return p.Output().find('\a') != std::string::npos; }, e2e::kDefaultWait))
        << "no bell for the refused key";
    p.Send("\x1b");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(10), "Podaj haslo:") << p.ScreenText();
    EXPECT_EQ(p.RowText(12), "Program przerwany!") << p.ScreenText();
    EXPECT_EQ(p.RowText(13), "") << p.ScreenText();
    EXPECT_EQ(p.Cursor(), (e2e::Position{13, 1}));
}

// Alt combinations that begin with the Esc byte, and characters that code
// page 437 lacks: each one refused key (one bell here), and the entry goes on.
TEST(VortellWithoutSound, KeysWithoutACharacterBeepOnce) {
    e2e::PtyProcess p{WithoutSound()};
    ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
    ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
    p.Send("ab");
    const char* const kRefused[] = {
        "\x1b ",             // Alt-Space
        "\x1b[",             // Alt-[
        "\x1b\x01",          // Ctrl-Alt-A
        "\x1b.",             // Alt-.
        "\xc5\x82",          // l with stroke
        "\xe2\x82\xac",      // euro sign
        "\xf0\x9f\x98\x80",  // an emoji
    };
    auto bells = [&] { return std::count(p.Output().begin(), p.Output().end(), '\a'); };
    // Each key is sent once the one before has rung, so that a slow machine
    // cannot run two of them together into one read.
    for (size_t i = 0; i < std::size(kRefused); ++i) {
        const auto rung = bells();
        p.Send(kRefused[i]);
        ASSERT_TRUE(p.WaitUntil([&] { return bells() > rung; }, e2e::kDefaultWait))
            << "no bell for key " << i << "\n"
            << p.ScreenText();
    }
    p.Send("c\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(12), "Haslo przed kodowaniem: abc") << p.ScreenText();
    EXPECT_EQ(bells(), std::size(kRefused));
}

// A password of 20 characters and its Enter in one write, as a paste or a
// password manager sends them: the code is that of all 20.
TEST_F(VortellRun, APastedPasswordIsTakenWhole) {
    const std::string password = "zaq12wsxcde34rfvbgt5";
    p.Send(password + "\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(12), "Haslo przed kodowaniem: " + password) << p.ScreenText();
    EXPECT_EQ(p.RowText(13), "Haslo po kodowaniu    : " + vortell::OneWayCode(password));
}

}  // namespace
