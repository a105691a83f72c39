// The terminal backend end to end: term_probe in a pseudo-terminal, its screen
// read back through libvterm, the terminal's modes compared before and after.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_directory.h"

namespace {

using e2e::kDefaultWait;

// The probe between two `stty -g` (the terminal's modes before and after),
// then "PROMPT <exit code>" where the cursor was left, as a shell prompt comes.
constexpr const char* kScript =
    "stty -g > before; \"$1\" \"$2\"; code=$?; stty -g > after; printf 'PROMPT %s' $code; exit "
    "$code";
// The same with standard input and output redirected away from the terminal.
constexpr const char* kRedirectedScript =
    "\"$1\" \"$2\" < /dev/null > out; code=$?; printf 'PROMPT %s' $code; exit $code";

// The probe runs under a shell inside a scratch directory, one per test, as the script's `before`
// and `after` files go into the working directory. The shell runs `stty` on the same terminal on
// both sides of the probe, so a difference between the two files is something the probe left
// behind.
class TermProbe : public ::testing::Test {
protected:
    // The shell ends with the probe's own code, so WaitExit on it answers for the probe. A probe
    // ended by signal N appears as 128 + N, not as the harness's -N, which would mean that the
    // shell itself was killed.
    e2e::Options Wrapped(const char* mode, std::vector<std::string> env = {},
                         const char* script = kScript) const {
        // After the script, `sh -c` takes its arguments from $0 on: "sh" is $0, the binary $1 and
        // the mode $2.
        return {.path = "/bin/sh",
                .args = {"-c", script, "sh", e2e::BinaryPath("term_probe"), mode},
                .cwd = dir_,
                .env = std::move(env)};
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string Read(const char* name) const {
        std::ifstream in(std::filesystem::path(dir_) / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the directory, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            names.push_back(e.path().filename());
        // directory_iterator gives no particular order; sorted, the names can be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // To be called after WaitExit: the script writes `after` only once the probe has ended.
    void ExpectModesRestored() const {
        // Without this check two missing files, both read as "", would count as equal modes.
        EXPECT_FALSE(Read("before").empty());
        EXPECT_EQ(Read("after"), Read("before"));
    }
    // Starts the keys mode and returns the probe's pid from its first row.
    static pid_t WaitForKeysMode(e2e::PtyProcess& p) {
        // The pid has to come from the screen because p.pid() is the shell's. EXPECT rather than
        // ASSERT, as a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(p.WaitUntil([&] { return p.RowText(1).rfind("pid ", 0) == 0; }, kDefaultWait))
            << p.ScreenText();
        // The first row can arrive ahead of the rest. With the cursor at row 3, column 1, the
        // heading is complete and the first key's line will go on row 3, where the tests look for
        // it.
        EXPECT_TRUE(p.WaitUntil(
            [&] {
                return p.Cursor() == e2e::Position{3, 1};
            },
            kDefaultWait))
            << p.ScreenText();
        return static_cast<pid_t>(std::atoi(p.RowText(1).c_str() + 4));
    }

    // Declared before dir_, which is initialized from it: members are initialized in the order of
    // their declaration.
    const test_support::ScratchDirectory scratch_;
    const std::string dir_ = scratch_.path().string();
};

TEST_F(TermProbe, ScreenStaysWithThePromptBelowIt) {
    e2e::PtyProcess p(Wrapped("screen"));
    ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), "╔══════╗");
    EXPECT_EQ(p.RowText(2), "║ ░▒▓█ ║");
    EXPECT_EQ(p.RowText(3), "╚══════╝");
    EXPECT_EQ(p.RowText(4), "é½ßπ≤");
    // 75 blanks and 5 digits fill all 80 columns. The prompt on row 6 then shows that writing in
    // the last column neither scrolled the screen nor left an empty line before the prompt.
    EXPECT_EQ(p.RowText(5), std::string(75, ' ') + "12345");
    EXPECT_EQ(p.RowText(6), "PROMPT 0") << p.ScreenText();
    ExpectModesRestored();
}

TEST_F(TermProbe, OutsideUtf8TheLocalesOwnCharactersElseAsciiStandIns) {
    {
        SCOPED_TRACE("C locale: ASCII");
        e2e::PtyProcess p(Wrapped("screen", {"LC_ALL=C"}));
        ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        EXPECT_EQ(p.RowText(1), "+======+");
        EXPECT_EQ(p.RowText(2), "| #### |");
        EXPECT_EQ(p.RowText(3), "+======+");
        // One ASCII character for each of é½ßπ≤, so the columns stay as they are in UTF-8.
        EXPECT_EQ(p.RowText(4), "e2Bp<");
        // Where char is signed, bytes from 0x80 up are negative and would pass the comparison
        // without the cast.
        EXPECT_TRUE(std::all_of(p.Output().begin(), p.Output().end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    }
    {
        // Not installed here: its name gives the character set all the same.
        SCOPED_TRACE("Latin-1: its letters, stand-ins for the rest");
        e2e::PtyProcess p(Wrapped("screen", {"LC_ALL=pl_PL.ISO-8859-1"}));
        ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        EXPECT_NE(p.Output().find("+======+"), std::string::npos);
        EXPECT_NE(p.Output().find("\xE9\xBD\xDFp<"), std::string::npos);
    }
}

// A key word is the PC scan code in the high byte and the character in the low one: "a" is 1E61,
// scan code 1E and character 61. Keys without a character have 00 below, as F1 with 3B00; é has
// only its code page 437 value, 0082.
TEST_F(TermProbe, KeysArriveAsPcKeyWords) {
    struct Key {
        const char* name;
        std::string bytes;
        const char* shown;
    } typed[] = {
        {"F1", "\x1bOP", "key 3B00"},
        {"F1 (linux console)", "\x1b[[A", "key 3B00"},
        {"Up", "\x1b[A", "key 4800"},
        {"Left (application mode)", "\x1bOD", "key 4B00"},
        {"Alt-x", "\x1bx", "key 2D00"},
        {"Backspace (DEL)", "\x7f", "key 0E08"},
        {"Backspace (BS)", "\b", "key 0E08"},
        {"Alt-Space", "\x1b ", "key 3900"},
        {"a character code page 437 lacks", "\xc4\x85", "key 0000"},
        {"one it has", "\xc3\xa9", "key 0082"},
        {"lone Esc", "\x1b", "key 011B"},
        {"Enter", "\r", "key 1C0D"},
        {"a", "a", "key 1E61"},
    };
    e2e::PtyProcess p(Wrapped("keys"));
    WaitForKeysMode(p);
    int row = 3;
    for (const Key& k : typed) {
        SCOPED_TRACE(k.name);
        p.Send(k.bytes);
        // Each key's line is awaited before the next key is sent. Sent together, the lone Esc and
        // the Enter after it would be the same bytes as Alt-Enter.
        EXPECT_TRUE(p.WaitForRow(row, k.shown, kDefaultWait)) << p.ScreenText();
        ++row;
    }
    p.Send("q");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0);
    // The 13 keys above fill rows 3 to 15, so q is on row 16 and the prompt on row 17, all within
    // the 25 rows and with no scrolling.
    EXPECT_EQ(p.RowText(row), "key 1071");
    EXPECT_EQ(p.RowText(row + 1), "PROMPT 0") << p.ScreenText();
    ExpectModesRestored();
}

TEST_F(TermProbe, BreakEndsTheProgramWithItsMark) {
    struct Case {
        const char* name;
        bool typed;  // Ctrl-C at the terminal, else SIGINT from outside
    } cases[] = {{"Ctrl-C typed", true}, {"SIGINT sent", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::PtyProcess p(Wrapped("keys"));
        pid_t pid = WaitForKeysMode(p);
        if (c.typed)
            p.Send("\x03");
        else
            kill(pid, SIGINT);
        // 255 is an exit of the probe's own; had SIGINT simply killed it, the shell would report
        // 128 + 2 = 130.
        EXPECT_EQ(p.WaitExit(kDefaultWait), 255) << p.ScreenText();
        EXPECT_EQ(p.RowText(3), "key 0000");
        EXPECT_EQ(p.RowText(4), "^C");
        EXPECT_EQ(p.RowText(5), "PROMPT 255") << p.ScreenText();
        ExpectModesRestored();
    }
}

// Every signal whose default ends the process: the terminal comes back, the
// unfinished file goes, and the process ends by that signal.
TEST_F(TermProbe, SignalsRestoreTheTerminal) {
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM,
                       SIGVTALRM, SIGPROF, SIGPOLL, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        e2e::PtyProcess p(Wrapped("file"));
        pid_t pid = WaitForKeysMode(p);
        kill(pid, signal);
        // For SIGTERM, number 15, the shell's code is 143. A probe that caught the signal and then
        // exited normally with a small code would fail here.
        EXPECT_EQ(p.WaitExit(kDefaultWait), 128 + signal) << p.ScreenText();
        // Looked for on any row, since a shell may first print a line of its own about the signal.
        EXPECT_TRUE(p.WaitForText("PROMPT " + std::to_string(128 + signal), kDefaultWait))
            << p.ScreenText();
        ExpectModesRestored();
        // Just the script's two files are left. They are written again in each round, so the list
        // stays the same for each signal.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"after", "before"}));
    }
}

// A runtime error report into a pipe that nobody reads any more.
TEST_F(TermProbe, BrokenPipeRestoresTheTerminal) {
    e2e::PtyProcess p(Wrapped("error", {},
                              "stty -g > before; \"$1\" \"$2\" | true; stty -g > after;"
                              " printf 'PROMPT'"));
    // A pipeline's status is that of its last command, `true`, so 0 tells only that the script
    // reached its end, nothing about the probe. The comparison of the modes is what tests the
    // probe.
    ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_TRUE(p.WaitForText("PROMPT", kDefaultWait)) << p.ScreenText();
    ExpectModesRestored();
}

// `set -m` gives the probe a process group of its own, so when it stops the shell goes on to the
// next command, which records the modes in `stopped`. `fg` then waits for the probe again and
// passes on its exit code.
TEST_F(TermProbe, StoppedTheTerminalIsTheShellsUntilContinued) {
    // With job control, as at an interactive shell: the stopped probe gives the
    // terminal back, and `fg` continues it.
    e2e::PtyProcess p(
        Wrapped("keys", {},
                "stty -g > before; set -m; \"$1\" \"$2\"; stty -g > stopped; fg; code=$?;"
                " stty -g > after; printf 'PROMPT %s' $code; exit $code"));
    pid_t pid = WaitForKeysMode(p);
    // Taken before the signal, so that the search below passes over the clear (ESC [2J) of the
    // first drawing and finds only a new one.
    size_t before = p.BytesReceived();
    kill(pid, SIGTSTP);
    EXPECT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[2J", before) != std::string::npos; },
                            kDefaultWait))
        << "not drawn again after fg";
    // Can be read by now: the shell finished writing `stopped` before it ran `fg`, and the new
    // drawing came after that.
    EXPECT_EQ(Read("stopped"), Read("before"));
    p.Send("q");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "key 1071");
    ExpectModesRestored();
}

// Stopped without SIGTSTP (kill -STOP) and continued by a shell's fg, which
// set the terminal's modes meanwhile: raw again, and drawn again.
TEST_F(TermProbe, ContinuedTheTerminalIsRawAgain) {
    e2e::PtyProcess p(Wrapped("keys"));
    pid_t pid = WaitForKeysMode(p);
    termios modes{};
    ASSERT_EQ(tcgetattr(p.master_fd(), &modes), 0);
    // SIGSTOP cannot be caught, so the probe has no chance to give the terminal back or to note
    // that it stopped. The test sets the modes in the shell's place while it is stopped.
    kill(pid, SIGSTOP);
    modes.c_lflag |= ECHO | ICANON;  // cooked with echo, as the shell leaves it
    ASSERT_EQ(tcsetattr(p.master_fd(), TCSANOW, &modes), 0);
    size_t before = p.BytesReceived();
    kill(pid, SIGCONT);
    EXPECT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[2J", before) != std::string::npos; },
                            kDefaultWait))
        << "not drawn again";
    // Read again as soon as the clear is seen, so the test counts on raw mode being set before the
    // screen is drawn.
    ASSERT_EQ(tcgetattr(p.master_fd(), &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ECHO | ICANON), 0u);
    p.Send("q");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "key 1071");
    ExpectModesRestored();
}

TEST_F(TermProbe, ResizedTerminalIsDrawnAgainAtOnce) {
    e2e::PtyProcess p(Wrapped("keys"));
    WaitForKeysMode(p);
    // Kept for comparison because it holds the pid, which differs from run to run.
    std::string first_row = p.RowText(1);
    size_t before = p.BytesReceived();
    p.Resize(30, 100);
    EXPECT_TRUE(p.WaitUntil([&] { return p.Output().find("\x1b[2J", before) != std::string::npos; },
                            kDefaultWait));
    EXPECT_TRUE(p.WaitForRow(1, first_row, kDefaultWait)) << p.ScreenText();
    EXPECT_EQ(p.Cursor(), (e2e::Position{3, 1}));
    p.Send("q");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(3), "key 1071");
}

TEST_F(TermProbe, CrashRestoresTheTerminal) {
    // A sanitizer's report of the crash goes to a file, not over the screen.
    e2e::PtyProcess p(Wrapped("crash", {"ASAN_OPTIONS=log_path=" + dir_ + "/sanitizer"}));
    int code = p.WaitExit(kDefaultWait);
    // No exact code is expected, as a sanitizer build may exit with a code of its own instead of
    // ending by a signal. kStillRunning is not zero either, so a timeout needs the second check.
    EXPECT_NE(code, 0);
    EXPECT_NE(code, e2e::kStillRunning);
    EXPECT_EQ(p.RowText(1).substr(0, 5), "crash");
    ExpectModesRestored();
}

TEST_F(TermProbe, RuntimeErrorLineWhereTheCursorWas) {
    e2e::PtyProcess p(Wrapped("error"));
    ASSERT_EQ(p.WaitExit(kDefaultWait), 106) << p.ScreenText();
    // regex_match takes in the whole row: the report follows "abc" directly and nothing may come
    // after its full stop. The address may be any.
    EXPECT_TRUE(std::regex_match(p.RowText(3),
                                 std::regex("abcRuntime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
        << p.ScreenText();
    EXPECT_EQ(p.RowText(4), "PROMPT 106") << p.ScreenText();
    ExpectModesRestored();
}

// Only the probe is redirected, so the shell's printf still writes to the terminal. This script
// records no modes, hence no ExpectModesRestored here.
TEST_F(TermProbe, RedirectedStandardStreamsLeaveTheScreenOnTheTerminal) {
    {
        e2e::PtyProcess p(Wrapped("screen", {}, kRedirectedScript));
        ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        EXPECT_EQ(p.RowText(1), "╔══════╗");
        EXPECT_EQ(p.RowText(6), "PROMPT 0") << p.ScreenText();
        EXPECT_EQ(Read("out"), "");
    }
    {
        e2e::PtyProcess p(Wrapped("error", {}, kRedirectedScript));
        ASSERT_EQ(p.WaitExit(kDefaultWait), 106) << p.ScreenText();
        // With the report and its line end gone to `out`, the cursor is still behind "abc" and the
        // prompt joins it. On the terminal the same report pushes the prompt to row 4.
        EXPECT_EQ(p.RowText(3), "abcPROMPT 106");
        EXPECT_TRUE(std::regex_match(
            Read("out"), std::regex("Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
            << Read("out");
    }
}

TEST_F(TermProbe, KeypressedLoopNoticesAKey) {
    e2e::PtyProcess p(Wrapped("idle"));
    ASSERT_TRUE(p.WaitForRow(1, "idle", kDefaultWait)) << p.ScreenText();
    p.Send("x");
    EXPECT_EQ(p.WaitExit(kDefaultWait), 0);
    EXPECT_EQ(p.RowText(2), "donePROMPT 0") << p.ScreenText();
}

TEST_F(TermProbe, ToneWithOrWithoutASoundDevice) {
    struct Case {
        const char* name;
        const char* driver;
        bool bell;
    } cases[] = {{"audio device", "SDL_AUDIODRIVER=dummy", false},
                 {"none: the bell", "SDL_AUDIODRIVER=none_such", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::PtyProcess p(Wrapped("tone", {c.driver}));
        EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        EXPECT_EQ(p.RowText(1), "tonedPROMPT 0");
        // Checked both ways: the bell must sound without a device and must not sound with one.
        EXPECT_EQ(p.Output().find('\a') != std::string::npos, c.bell);
    }
}

// One column short, then one row short of 80x25. The probe runs without a shell, so the output is
// its own from the first byte.
TEST(TermProbeStart, TooSmallAsksToGrowThenWaitsUntilLargeEnough) {
    for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}}) {
        const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
        SCOPED_TRACE(size);
        e2e::PtyProcess p({.path = e2e::BinaryPath("term_probe"),
                           .args = {"keys"},
                           .rows = rows,
                           .columns = columns});
        ASSERT_TRUE(p.WaitForText(
            "term_probe: enlarge the window to at least 80x25, now " + size + "; Ctrl-C ends",
            kDefaultWait))
            << p.ScreenText();
        // The sequence gives rows before columns, 25 then 80. The terminal here does not grow by
        // it, so the test resizes it later.
        EXPECT_EQ(p.Output().rfind("\x1b[8;25;80t", 0), 0u) << "xterm's resize request first";
        p.Resize(23, 79);  // smaller still: the line follows
        ASSERT_TRUE(p.WaitForText("now 79x23; Ctrl-C ends", kDefaultWait)) << p.ScreenText();
        p.Send("x");  // typed while waiting: dropped, before the terminal grows
        // Without this wait the x could still be unread when the terminal grows, and might then
        // arrive as the first key, putting 2D78 on row 3 instead of q's 1071.
        ASSERT_TRUE(p.WaitUntilInputTaken(kDefaultWait)) << p.ScreenText();
        p.Resize(25, 80);
        ASSERT_TRUE(p.WaitUntil(
            [&] {
                return p.Cursor() == e2e::Position{3, 1};
            },
            kDefaultWait))
            << p.ScreenText();
        p.Send("q");
        EXPECT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        EXPECT_EQ(p.RowText(1).rfind("pid ", 0), 0u) << p.ScreenText();
        EXPECT_EQ(p.RowText(3), "key 1071") << "only the key typed once started";
        EXPECT_EQ(p.ScreenText().find("enlarge"), std::string::npos) << p.ScreenText();
    }
}

TEST(TermProbeStart, CtrlCEndsTheWait) {
    e2e::PtyProcess p({.path = e2e::BinaryPath("term_probe"), .args = {"keys"}, .rows = 24});
    ASSERT_TRUE(p.WaitForText("Ctrl-C ends", kDefaultWait)) << p.ScreenText();
    p.Send("\x03");
    // Ended by the signal itself, unlike the 255 of a break once the screen is up. With no shell
    // in between it is -2, not 130.
    EXPECT_EQ(p.WaitExit(kDefaultWait), -SIGINT);
    EXPECT_EQ(p.Cursor(), (e2e::Position{2, 1})) << "the prompt goes on a line of its own";
}

TEST(TermProbeStart, ATerminalThatCannotTakeTheScreenIsRefused) {
    struct Case {
        const char* term;
        const char* why;
    } const cases[] = {
        {"dumb", "cannot place the cursor"},
        {"vt52", "does not take the ANSI (VT100) cursor addressing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        e2e::PtyProcess p({.path = e2e::BinaryPath("term_probe"),
                           .args = {"screen"},
                           .env = {std::string("TERM=") + c.term}});
        EXPECT_EQ(p.WaitExit(kDefaultWait), 1);
        // The whole output is compared, so not a single control sequence may come before or after
        // the message.
        EXPECT_EQ(p.Output(), std::string("term_probe: the terminal (TERM=") + c.term + ") " +
                                  c.why + ", which the 80x25 screen needs\r\n");
    }
}

// Found raw (another program's modes, as when two share the terminal, or
// line mode alone off): given back in line mode with echo.
TEST(TermProbeStart, ModesFoundRawAreGivenBackCooked) {
    // The first case changes many modes at once, the second only ICANON, so the repair cannot
    // depend on finding everything raw.
    for (const char* found : {"raw -echo", "-icanon"}) {
        SCOPED_TRACE(found);
        // `exec` puts the probe in the shell's place, so nothing runs after it that could change
        // the modes before they are read from the master side.
        e2e::PtyProcess p({.path = "/bin/sh",
                           .args = {"-c", std::string("stty ") + found + "; exec \"$0\" screen",
                                    e2e::BinaryPath("term_probe")}});
        ASSERT_EQ(p.WaitExit(kDefaultWait), 0) << p.ScreenText();
        termios modes{};
        ASSERT_EQ(tcgetattr(p.master_fd(), &modes), 0);
        const tcflag_t line_mode = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
        // Compared with the full mask, since a plain non-zero test would pass with just one of the
        // flags set.
        EXPECT_EQ(modes.c_lflag & line_mode, line_mode);
        EXPECT_EQ(modes.c_iflag & (ICRNL | IXON | BRKINT), tcflag_t(ICRNL | IXON | BRKINT));
        EXPECT_EQ(modes.c_oflag & (OPOST | ONLCR), tcflag_t(OPOST | ONLCR));
        EXPECT_EQ(modes.c_cc[VINTR], 003);
        // Not used while line mode is on. It matters to a later program that turns only ICANON
        // off: with 1 its read waits for a byte, with 0 it could return empty.
        EXPECT_EQ(modes.c_cc[VMIN], 1);
    }
}

TEST(TermProbeStart, NoTerminal) {
    e2e::DetachedRun run = e2e::RunWithoutTerminal(
        {.path = e2e::BinaryPath("term_probe"), .args = {"screen"}}, kDefaultWait);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.standard_output, "");
    // The line ends in a bare \n, as standard error is captured here without a terminal that would
    // put \r before it.
    EXPECT_EQ(run.standard_error,
              "term_probe: needs a terminal to run in (no controlling terminal)\n");
}

}  // namespace
