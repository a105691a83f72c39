// End-to-end harness: runs a real binary in a pseudo-terminal (its controlling
// terminal, 80x25 unless asked otherwise) and reads back what it shows through
// a libvterm screen.
//
//   e2e::PtyProcess p({.path = e2e::BinaryPath("vortell"), .cwd = dir});
//   ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
//   p.Send("secret\r");
//   EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
//   EXPECT_EQ(p.Cursor(), (e2e::Position{21, 1}));
//
// Every wait pumps the program's output into the screen; the screen keeps what
// was shown after the program has ended. Rows and columns count from 1. Nothing
// here throws except the constructor (std::runtime_error when the pty or the
// fork fails). The destructor kills a program that is still running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vterm_screen.h"

namespace e2e {

inline constexpr std::chrono::milliseconds kDefaultWait{10000};

// WaitExit's answer while the program is still running.
inline constexpr int kStillRunning = -1000;

using Position = screen::Position;

struct Options {
    std::string path{};               // the binary
    std::vector<std::string> args{};  // argv[1..]
    std::string cwd{};                // working directory; empty: the harness's own
    // "NAME=value" added to (or replacing in) the harness's environment, in
    // which TERM is xterm-256color and LC_ALL is C.UTF-8.
    std::vector<std::string> env{};
    int rows = 25;
    int columns = 80;
    // Signals the program starts with blocked, and with their action ignored,
    // as a parent can leave them.
    std::vector<int> blocked_signals{};
    std::vector<int> ignored_signals{};
    // A terminal that draws graphics: its cells' size in pixels (the window
    // size's pixel fields), and its answer to the device attributes in place
    // of libvterm's, "\x1b[?63;4c" for one with sixel. Unset: libvterm's.
    int cell_width = 0, cell_height = 0;
    std::string device_attributes{};
};

class PtyProcess : public screen::Reader {
public:
    explicit PtyProcess(const Options& options);
    ~PtyProcess() override;
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Bytes typed at the terminal, as they are (write "\x1b" for Esc, "\r" for Enter).
    void Send(std::string_view bytes);
    // A signal to the program (from outside, as kill(1) sends it).
    void Signal(int signal);
    // The terminal resized (the program gets SIGWINCH); the screen keeps its top-left.
    void Resize(int rows, int columns);
    // The terminal closed, as its window is: the program's side hangs up.
    // Nothing more is read from it.
    void HangUp();

    // Reads what the program sent so far into the screen, waiting up to `wait`
    // for the first bytes.
    void Pump(std::chrono::milliseconds wait = std::chrono::milliseconds{0});
    // Pumps until the predicate holds (checked after every read); false on timeout.
    bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);
    // Pumps until that row shows exactly this text (trailing blanks cut).
    bool WaitForRow(int row, std::string_view text, std::chrono::milliseconds timeout);
    // Pumps until some row contains this text.
    bool WaitForText(std::string_view text, std::chrono::milliseconds timeout);
    // Pumps until the program sleeps in the kernel, as it does in a wait for
    // input and nowhere else before it: keys sent then are not typed ahead.
    bool WaitUntilAsleep(std::chrono::milliseconds timeout);
    // Pumps until the program sleeps in a wait for input (poll or ppoll) of
    // `at_least` or longer, as one at rest does; false on timeout.
    bool WaitUntilWaitingAtLeast(std::chrono::milliseconds at_least,
                                 std::chrono::milliseconds timeout);
    // Pumps until the program has read all that was sent and sleeps again: the
    // keys sent so far are handled, but for bytes its key decoder holds for
    // what may follow them (a lone Esc).
    bool WaitUntilInputTaken(std::chrono::milliseconds timeout);
    // Pumps until the program has ended and its last output is read: its exit
    // code, -N when signal N ended it, kStillRunning on timeout.
    int WaitExit(std::chrono::milliseconds timeout);

    // The screen as it stands (and Rows, ScreenText).
    int rows() const override { return screen_.rows(); }
    std::string RowText(int row) const override { return screen_.RowText(row); }
    Position Cursor() const override { return screen_.Cursor(); }

    // Everything the program wrote, raw, and its length.
    const std::string& Output() const { return output_; }
    size_t BytesReceived() const { return output_.size(); }

    pid_t pid() const { return pid_; }
    // The pty's master side: tcgetattr on it reads the terminal's modes.
    int master_fd() const { return master_; }
    bool exited() const { return exited_; }

private:
    bool ReadOnce(int timeout_ms);
    bool Asleep() const;  // in the kernel, as in a wait for input
    void Reap(bool block);

    int master_ = -1;
    pid_t pid_ = -1;
    std::string device_attributes_;
    int pidfd_ = -1;
    bool exited_ = false;
    bool drained_ = false;
    int status_ = 0;
    std::string output_;
    screen::VtermScreen screen_;
};

// A program started in a new session with no controlling terminal, standard
// input from /dev/null, standard output and error captured; timed from just
// before the fork until it was reaped.
struct DetachedRun {
    int exit_code = kStillRunning;  // as WaitExit
    std::string standard_output;
    std::string standard_error;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system
};
DetachedRun RunWithoutTerminal(const Options& options, std::chrono::milliseconds timeout);

// The build's bin directory (the programs, and the graphics run-time files
// beside them), and the path of a binary built into it.
std::string BinaryDirectory();
std::string BinaryPath(std::string_view name);

// stackdemo (`binary`, run in its own directory) with no window system, told
// to draw in the terminal: one of 100x40 cells of 8x17 pixels that answers
// `device_attributes` (with sixel).
Options StackdemoInSixelTerminal(const std::string& binary, std::string device_attributes);

}  // namespace e2e
