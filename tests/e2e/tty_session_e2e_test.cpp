// The terminal as sessions share and leave it: stops the kernel drops, two
// programs on one terminal, hang-ups (blocked, ignored), a terminal that is
// not the controlling one, a start in the background. The real programs in a
// pseudo-terminal, read back through libvterm.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/support/calculator_fixture.h"
#include "tests/support/scratch_directory.h"
#include "vortell/expected_screens.h"

namespace {

using e2e::kDefaultWait;
using namespace std::chrono_literals;

// A calculation in a sanitizer build on a busy machine.
constexpr std::chrono::seconds kLongRun{120};

const std::string kTitle = "TALUMO v1.1 - (c) Pracownia Obliczen 2026";

class TtySession : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
    // A pid a script wrote, once it is there.
    pid_t WaitForPid(e2e::PtyProcess& p, const std::string& name) const {
        EXPECT_TRUE(p.WaitUntil([&] { return !Read(name).empty(); }, kDefaultWait))
            << "no " << name << "\n"
            << p.ScreenText();
        return static_cast<pid_t>(std::atoi(Read(name).c_str()));
    }
    // The process's state letter from /proc (R, S, T, ...); 0 once it is gone.
    static char State(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
    }
    static termios Modes(const e2e::PtyProcess& p) {
        termios modes{};
        EXPECT_EQ(tcgetattr(p.master_fd(), &modes), 0);
        return modes;
    }
    static void ExpectRaw(const e2e::PtyProcess& p) {
        EXPECT_EQ(Modes(p).c_lflag & (ECHO | ICANON | ISIG), 0u) << "not raw";
    }
    // Base and exponent at talumo's start screen, then its listing, a key and its end.
    static void RunTalumoToItsEnd(e2e::PtyProcess& p, int code = 0) {
        ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", kDefaultWait)) << p.ScreenText();
        p.Send("2\r100\r");
        ASSERT_TRUE(p.WaitForRow(5, bigcalc::testing::ExactPower(2, 100), kDefaultWait))
            << p.ScreenText();
        p.Send("x");
        EXPECT_EQ(p.WaitExit(kDefaultWait), code) << p.ScreenText();
        EXPECT_EQ(p.RowText(3), "Wynik w pliku TALUMO.TXT.") << p.ScreenText();
    }

    const test_support::ScratchDirectory scratch_;
    const std::string dir_ = scratch_.path().string();
};

e2e::Options Program(const char* name, const std::string& cwd) {
    return {.path = e2e::BinaryPath(name), .cwd = cwd, .env = {"SDL_AUDIODRIVER=dummy"}};
}

// A session leader's SIGTSTP is dropped by the kernel (as in a terminal
// window started with the program, or tmux): the password entry goes on raw.
TEST_F(TtySession, AStopThatDoesNotHappenLeavesTheTerminalRaw) {
    e2e::PtyProcess p(Program("vortell", dir_));
    ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", kDefaultWait)) << p.ScreenText();
    ASSERT_TRUE(p.WaitUntil([&] { return p.Cursor() == e2e::Position{10, 14}; }, kDefaultWait));
    const size_t before = p.BytesReceived();
    p.Signal(SIGTSTP);
    // It goes on as after any stop: drawn whole again.
    EXPECT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[2J", before) != std::string::npos; },
                            kDefaultWait))
        << "not drawn again after the dropped stop";
    ExpectRaw(p);
    p.Send("Haslo123\r");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.Rows(1, 25), vortell_screens::Expected("haslo123")) << p.ScreenText();
}

// Two programs on one terminal, the first started in the background of a
// shell without job control: whichever ends first, vortell's password stays
// unseen, and the terminal is in line mode with echo after both.
TEST_F(TtySession, TwoProgramsOnOneTerminal) {
    const struct Case {
        const char* name;
        const char* first;
        const char* second;
        bool exact;  // the modes after both are those from before
    } cases[] = {
        {"the first ends first", "talumo", "vortell", false},
        {"the second ends first", "vortell", "talumo", true},
    };
    // Between the two starts the script waits for a line in the fifo "go".
    constexpr const char* kScript =
        "stty -g > before; \"$1\" & echo $! > first.pid; read go < go; \"$2\" & echo $! > "
        "second.pid; wait; stty -g > after; printf 'PROMPT'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"before", "after", "first.pid", "second.pid", "go"})
            std::filesystem::remove(Path(name));
        ASSERT_EQ(mkfifo(Path("go").c_str(), 0600), 0);
        e2e::PtyProcess p(
            {.path = "/bin/sh",
             .args = {"-c", kScript, "sh", e2e::BinaryPath(c.first), e2e::BinaryPath(c.second)},
             .cwd = dir_,
             .env = {"SDL_AUDIODRIVER=dummy"}});
        const bool talumo_first = std::string(c.first) == "talumo";
        const auto talumo_shown = [&] { return p.WaitForText("Podaj podstawe", kDefaultWait); };
        const auto vortell_shown = [&] { return p.WaitForRow(10, "Podaj haslo:", kDefaultWait); };
        ASSERT_TRUE(talumo_first ? talumo_shown() : vortell_shown()) << p.ScreenText();
        // Never blocks: the fifo keeps the line until the script reads it.
        const int go = open(Path("go").c_str(), O_RDWR);
        ASSERT_GE(go, 0);
        ASSERT_EQ(write(go, "\n", 1), 1);
        const pid_t second = WaitForPid(p, "second.pid");
        ASSERT_TRUE(p.WaitUntil([&] { return State(second) == 'S'; }, kDefaultWait));
        ASSERT_TRUE(talumo_first ? vortell_shown() : talumo_shown()) << p.ScreenText();
        // vortell's screen is drawn once its modes are set.
        if (talumo_first) {
            ASSERT_TRUE(p.WaitUntil(
                [&] {
                    return p.Cursor() == e2e::Position{10, 14};
                },
                kDefaultWait));
        }
        const pid_t talumo = talumo_first ? WaitForPid(p, "first.pid") : second;
        const int talumo_end = static_cast<int>(syscall(SYS_pidfd_open, talumo, 0));
        ASSERT_GE(talumo_end, 0);
        kill(talumo, SIGTERM);
        pollfd ended{talumo_end, POLLIN, 0};
        ASSERT_EQ(poll(&ended, 1, static_cast<int>(kDefaultWait.count())), 1) << "talumo runs on";
        close(talumo_end);
        ExpectRaw(p);
        // vortell's own screen over what talumo left: drawn whole after a resize.
        const size_t before = p.BytesReceived();
        p.Resize(26, 80);
        ASSERT_TRUE(p.WaitUntil(
            [&] { return p.Output().find("\x1b[2J", before) != std::string::npos; }, kDefaultWait));
        ASSERT_TRUE(vortell_shown()) << p.ScreenText();
        p.Send("Haslo123\r");
        EXPECT_EQ(p.WaitExit(kDefaultWait), 0);
        // Rows 1 to 20 as vortell leaves them: nothing echoed; the prompt follows.
        const std::string expected = vortell_screens::Expected("haslo123");
        size_t end = 0;
        for (int row = 0; row < 20; ++row) end = expected.find('\n', end) + 1;
        EXPECT_EQ(p.Rows(1, 20), expected.substr(0, end)) << p.ScreenText();
        EXPECT_EQ(p.RowText(21), "PROMPT");
        const termios after = Modes(p);
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG),
                  static_cast<tcflag_t>(ECHO | ICANON | ISIG));
        if (c.exact) {
            EXPECT_EQ(Read("after"), Read("before"));
        }
        close(go);
    }
}

// With the hang-up blocked by the parent, the terminal's end of input ends
// the program all the same, by the hang-up.
TEST_F(TtySession, AHangUpEndsTheProgramWhateverTheMask) {
    const struct Case {
        const char* program;
        int row;
        const char* shown;
    } cases[] = {{"talumo", 3, "Podaj podstawe potegi  :"}, {"vortell", 10, "Podaj haslo:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        e2e::Options options = Program(c.program, dir_);
        options.blocked_signals = {SIGHUP};
        e2e::PtyProcess p(options);
        ASSERT_TRUE(p.WaitForRow(c.row, c.shown, kDefaultWait)) << p.ScreenText();
        p.HangUp();
        EXPECT_EQ(p.WaitExit(kDefaultWait), -SIGHUP) << "still running after the hang-up";
    }
}

// Under nohup the hang-up stays ignored: the calculation goes on with no
// terminal to draw on and writes its file; the wait for a key then ends it.
TEST_F(TtySession, UnderNohupTheCalculationFinishesAfterTheHangUp) {
    e2e::Options options = Program("talumo", dir_);
    options.ignored_signals = {SIGHUP};
    e2e::PtyProcess p(options);
    ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", kDefaultWait)) << p.ScreenText();
    p.Send("1\r10000000\r");  // ten million steps
    ASSERT_TRUE(
        p.WaitUntil([&] { return p.RowText(2).find('%') != std::string::npos; }, kDefaultWait))
        << p.ScreenText();
    ASSERT_FALSE(Exists("TALUMO.TXT")) << "the calculation ended before the hang-up";
    p.HangUp();
    EXPECT_EQ(p.WaitExit(kLongRun), 129);
    EXPECT_EQ(Read("TALUMO.TXT"), bigcalc::testing::ResultFile(kTitle, "1^10000000", "1"));
}

// In a session of its own (setsid, su -c) the terminal on standard input and
// output is not the controlling one; the program runs on it.
TEST_F(TtySession, ATerminalThatIsNotTheControllingOne) {
    e2e::PtyProcess p({.path = "/usr/bin/setsid",
                       .args = {"-w", e2e::BinaryPath("talumo")},
                       .cwd = dir_,
                       .env = {"SDL_AUDIODRIVER=dummy"}});
    RunTalumoToItsEnd(p);
    EXPECT_EQ(Read("TALUMO.TXT"),
              bigcalc::testing::ResultFile(kTitle, "2^100", bigcalc::testing::ExactPower(2, 100)));
}

// Started in the background of a job-control shell in a terminal that is too
// small: stopped without a word until `fg`, then it asks and runs as ever.
TEST_F(TtySession, StartedInTheBackgroundOfASmallTerminal) {
    constexpr const char* kScript =
        "set -m; \"$1\" & echo $! > bg.pid; printf 'SHELL'; read line; fg > /dev/null; "
        "printf 'PROMPT %s' $?";
    e2e::PtyProcess p({.path = "/bin/bash",
                       .args = {"--norc", "-c", kScript, "bash", e2e::BinaryPath("talumo")},
                       .cwd = dir_,
                       .env = {"SDL_AUDIODRIVER=dummy"},
                       .rows = 24});
    const pid_t talumo = WaitForPid(p, "bg.pid");
    ASSERT_TRUE(p.WaitUntil([&] { return State(talumo) == 'T'; }, kDefaultWait))
        << "not stopped in the background";
    ASSERT_TRUE(p.WaitForText("SHELL", kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.Output().find("enlarge"), std::string::npos) << p.ScreenText();
    EXPECT_EQ(p.Output().find("\x1b[8;"), std::string::npos) << p.ScreenText();
    p.Resize(25, 80);
    p.Send("\r");
    RunTalumoToItsEnd(p);
    EXPECT_TRUE(p.WaitForText("PROMPT 0", kDefaultWait)) << p.ScreenText();
}

}  // namespace
