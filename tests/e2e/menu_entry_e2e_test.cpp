// The programs as their desktop entries start them, in a terminal that closes
// when the command ends: the last screen stays until a key.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"

namespace {

constexpr const char kPauseLine[] = "Press a key to close.";

// The entry's command, its program the build's: Exec= split at blanks.
e2e::Options EntryCommand(const std::string& program) {
    std::ifstream entry(DESKTOP_DIR "/" + program + ".desktop");
    e2e::Options options;
    for (std::string line; std::getline(entry, line);) {
        if (!line.starts_with("Exec=")) continue;
        std::istringstream words(line.substr(5));
        std::string word;
        words >> word;
        options.path = e2e::BinaryPath(word);
        while (words >> word) options.args.push_back(word);
    }
    return options;
}

// The program's last screen has been shown and the pause line below it: the
// program waits for a key, ended only by one.
void ExpectPausedUntilAKey(e2e::PtyProcess& p) {
    ASSERT_TRUE(p.WaitForText(kPauseLine, e2e::kDefaultWait)) << p.ScreenText();
    ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
    EXPECT_EQ(p.WaitExit(std::chrono::milliseconds{0}), e2e::kStillRunning);
    p.Send("\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
}

TEST(MenuEntry, VortellsCodeStaysUntilAKey) {
    e2e::Options options = EntryCommand("vortell");
    ASSERT_FALSE(options.path.empty()) << "no Exec= in vortell.desktop";
    options.env = {"SDL_AUDIODRIVER=dummy"};
    e2e::PtyProcess p(options);
    ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
    p.Send("Haslo123\r");
    ExpectPausedUntilAKey(p);
    EXPECT_EQ(p.RowText(12), "Haslo przed kodowaniem: Haslo123") << p.ScreenText();
    EXPECT_EQ(p.RowText(13).rfind("Haslo po kodowaniu    : ", 0), 0u) << p.ScreenText();
    EXPECT_EQ(p.RowText(21), kPauseLine) << "at the cursor the program left";
}

// The terminal closed during the pause ends the program: by the hang-up, or
// where that is ignored (nohup) with the program's own exit code.
TEST(MenuEntry, TheTerminalClosedDuringThePauseEndsTheProgram) {
    struct Case {
        const char* name;
        std::vector<int> ignored;
        int code;
    } const cases[] = {{"hang-up", {}, -SIGHUP}, {"hang-up ignored", {SIGHUP}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Options options = EntryCommand("vortell");
        options.env = {"SDL_AUDIODRIVER=dummy"};
        options.ignored_signals = c.ignored;
        e2e::PtyProcess p(options);
        ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
        p.Send("Haslo123\r");
        ASSERT_TRUE(p.WaitForText(kPauseLine, e2e::kDefaultWait)) << p.ScreenText();
        ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));
        p.HangUp();
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), c.code);
    }
}

TEST(MenuEntry, StackdemosReportStaysUntilAKey) {
    if (!e2e::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    e2e::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    e2e::Options options = EntryCommand("stackdemo");
    ASSERT_FALSE(options.path.empty()) << "no Exec= in stackdemo.desktop";
    options.cwd = e2e::BinaryDirectory();  // the driver and font files are there
    // As in stackdemo's own test: the leak checker's tracer and the renderer's threads.
    options.env = {"DISPLAY=" + server.display(), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                   "ASAN_OPTIONS=detect_leaks=0"};
    e2e::PtyProcess p(options);
    std::string id;
    ASSERT_TRUE(p.WaitUntil(
        [&] {
            std::istringstream found(e2e::OnDisplay(
                server.display(), "xdotool search --onlyvisible --pid " + std::to_string(p.pid())));
            return static_cast<bool>(found >> id);
        },
        std::chrono::seconds{20}))
        << "no window" << p.ScreenText();
    // A key into the window, again until the demonstration has taken one.
    ASSERT_TRUE(p.WaitUntil(
        [&] {
            e2e::OnDisplay(server.display(), "xdotool key --window " + id + " a");
            return p.RowText(1) == "Memory report:";
        },
        std::chrono::seconds{60}))
        << p.ScreenText();
    ExpectPausedUntilAKey(p);
    EXPECT_EQ(p.RowText(1), "Memory report:") << p.ScreenText();
    EXPECT_EQ(p.RowText(4).rfind("  After : ", 0), 0u) << p.ScreenText();
}

}  // namespace
