// The real kevrid in a pseudo-terminal, read back through libvterm.
#include "tests/e2e/pty_harness.h"
#include "tests/support/calculator_fixture.h"

namespace {

// A calculation that fills the store, in a sanitizer build on a busy machine.
constexpr std::chrono::seconds kLongRun{120};

using bigcalc::testing::ExactFactorial;
using bigcalc::testing::FileBytes;
using bigcalc::testing::ResultFile;

const std::string kTitle = "KEVRID v1.1 - (c) Pracownia Obliczen 2026";

class KevridInTerminal : public test_support::InScratchDirectory {};

TEST_F(KevridInTerminal, RefusalThenTheLargestFactorial) {
    e2e::PtyProcess p({.path = e2e::BinaryPath("kevrid"), .cwd = dir().string()});
    ASSERT_TRUE(p.WaitForRow(3, "Podaj argument :", e2e::kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), kTitle + ".");
    EXPECT_EQ(p.RowText(2), "Argument musi byc liczba naturalna, dodatnia!");
    p.Send("4640\r");
    ASSERT_TRUE(
        p.WaitForRow(4, "Za duzy wynik dla pamieci 15000 cyfr, najwyzej 4639!", e2e::kDefaultWait))
        << p.ScreenText();
    ASSERT_TRUE(p.WaitForRow(5, "Podaj argument :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("4639\r");
    ASSERT_TRUE(p.WaitForRow(3, "Ilosc cyfr w wyniku : 14997", kLongRun)) << p.ScreenText();
    const std::string digits = ExactFactorial(4639);
    ASSERT_TRUE(p.WaitForRow(25, digits.substr(digits.size() / 80 * 80), kLongRun))
        << p.ScreenText();
    EXPECT_EQ(p.RowText(4),
              "═════════════════════════════════[ KEVRID.TXT ]═════════════════════════════════");
    p.Send("\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
    EXPECT_EQ(p.RowText(3), "Wynik w pliku KEVRID.TXT.");
    EXPECT_EQ(FileBytes("KEVRID.TXT"), ResultFile(kTitle, "4639!", digits));
}

// Past a file-size limit (ulimit -f) the write fails as on a full disk:
// runtime error 101, no file left behind, the terminal restored.
TEST_F(KevridInTerminal, FileSizeLimitIsDiskFull) {
    e2e::PtyProcess p(
        {.path = "/bin/sh",
         .args = {"-c",
                  "modes=$(stty -g); ulimit -f 1; \"$0\"; code=$?;"
                  " [ \"$(stty -g)\" = \"$modes\" ] && printf 'MODES KEPT'; exit $code",
                  e2e::BinaryPath("kevrid")},
         .cwd = dir().string()});
    ASSERT_TRUE(p.WaitForRow(3, "Podaj argument :", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("1000\r");  // 2568 digits: past 1024 bytes
    EXPECT_EQ(p.WaitExit(kLongRun), 101) << p.ScreenText();
    EXPECT_NE(p.Output().find("Runtime error 101 at "), std::string::npos) << p.ScreenText();
    EXPECT_NE(p.Output().find("MODES KEPT"), std::string::npos) << p.ScreenText();
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

}  // namespace
