#include "platform/term/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/core/fault_handlers.h"
#include "platform/model/pacing.h"
#include "platform/runtime.h"
#include "platform/term/terminfo.h"
#include "platform/term/tty_modes.h"

namespace term {
namespace {

// What the signal handlers and exit need to put the terminal back. One
// terminal is taken over at a time.
int g_restore_fd = -1;
termios g_saved_modes;  // as found at start
termios g_raw_wanted;
termios g_raw_modes;  // as the terminal took them: what is ours to give back
volatile sig_atomic_t g_modes_changed = 0;
bool g_hang_up_ignored = false;  // by the parent (nohup): input then just ends
void (*volatile g_ending_cleanup)() = nullptr;
volatile sig_atomic_t g_holding = 0;  // from Open to the last restore: raw is wanted
volatile sig_atomic_t g_break = 0;    // SIGINT from outside
volatile sig_atomic_t g_resized = 0;  // SIGWINCH, SIGCONT
// Input may have come (SIGIO), or a signal above wants a look; starts raised.
volatile sig_atomic_t g_input = 1;
// While graphics cover the text: what puts the terminal's screen back, what
// takes it again after a stop, whether it was put back for one, and whether
// what it showed was lost since.
const char* volatile g_leave_graphics = nullptr;
const char* volatile g_enter_graphics = nullptr;
volatile sig_atomic_t g_graphics_left = 0;
volatile sig_atomic_t g_graphics_lost = 0;
// The handlers' wake-up: each flag above is raised, then a byte written here,
// so that a wait on the read end ends even for a signal that came after its
// flags were looked at. Made at the first Open, kept for the process.
int g_wake[2] = {-1, -1};

// Async-signal-safe. A full pipe has a wake-up waiting already.
void Wake() {
    if (g_wake[1] < 0) return;
    const int saved_errno = errno;
    const char byte = 1;
    if (write(g_wake[1], &byte, 1) < 0) {
    }
    errno = saved_errno;
}

// Every signal whose default action ends the process (and that can be caught),
// the real-time ones besides; SIGPOLL (SIGIO) has a handler of its own.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGABRT, SIGPIPE,
                                  SIGXCPU, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGSYS,  SIGSTKFLT, SIGPWR,  SIGTRAP};
constexpr int kMaxRealTimeSignals = 64;
int g_ending[std::size(kEndingSignals) + kMaxRealTimeSignals];
struct sigaction g_old_ending[std::size(g_ending)];
size_t g_ending_count = 0;
struct sigaction g_old_int, g_old_winch, g_old_tstp, g_old_cont, g_old_xfsz, g_old_io;
sigset_t g_old_mask;

// A call that a signal's handler may interrupt, made again until it is not.
template <typename Call>
bool Retried(Call call) {
    int result;
    while ((result = call()) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether the process whose raw modes were found at start still runs (not
// ended, nor a zombie its parent has yet to reap). Async-signal-safe.
bool HolderRunning(const termios& modes) {
    const pid_t holder = HolderOf(modes);
    if (holder <= 0 || holder == getpid() || (kill(holder, 0) != 0 && errno != EPERM)) return false;
    char path[32] = "/proc/";
    char digits[16];
    int n = 0;
    for (auto pid = static_cast<unsigned>(holder); pid != 0 || n == 0; pid /= 10)
        digits[n++] = static_cast<char>('0' + pid % 10);
    char* end = path + std::strlen(path);
    while (n > 0) *end++ = digits[--n];
    std::strcpy(end, "/stat");
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char stat[512];
    const ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (got <= 0) return true;
    stat[got] = '\0';
    // The state follows the command name, which is in parentheses.
    const char* close_paren = std::strrchr(stat, ')');
    return close_paren == nullptr || close_paren[1] != ' ' || close_paren[2] != 'Z';
}

// Async-signal-safe.
void WriteSequence(const char* bytes) {
    if (bytes == nullptr) return;
    for (size_t left = strlen(bytes); left > 0;) {
        const ssize_t n = write(g_restore_fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        left -= static_cast<size_t>(n);
    }
}

// Async-signal-safe; does nothing once done. Modes another program has set
// since ours are its own: they stay. Graphics on the screen give it back first.
void RestoreModes(int when) {
    if (!g_modes_changed) return;
    g_modes_changed = 0;
    const int saved_errno = errno;
    if (g_leave_graphics != nullptr) {
        WriteSequence(g_leave_graphics);
        g_graphics_left = 1;
    }
    termios now;
    if (Retried([&] { return tcgetattr(g_restore_fd, &now); }) && SameModes(now, g_raw_modes)) {
        const termios back = GivenBack(g_saved_modes, HolderRunning(g_saved_modes));
        Retried([&] { return tcsetattr(g_restore_fd, when, &back); });
    }
    errno = saved_errno;
}

// Our raw modes on the terminal (async-signal-safe), kept as it took them.
bool SetRawModes() {
    if (!Retried([] { return tcsetattr(g_restore_fd, TCSANOW, &g_raw_wanted); })) return false;
    if (!Retried([] { return tcgetattr(g_restore_fd, &g_raw_modes); })) g_raw_modes = g_raw_wanted;
    g_modes_changed = 1;
    return true;
}

// While graphics cover the text, Ctrl-Z stops the program as in a shell
// (SIGTSTP: the text screen and modes back until it goes on); Ctrl-C and
// Ctrl-\ are still read as keys.
void SetSuspendKey(bool on) {
    if (on) {
        g_raw_wanted.c_lflag |= ISIG;
        g_raw_wanted.c_cc[VINTR] = g_raw_wanted.c_cc[VQUIT] = _POSIX_VDISABLE;
        g_raw_wanted.c_cc[VSUSP] = 032;
    } else {
        g_raw_wanted.c_lflag &= ~ISIG;
    }
    SetRawModes();
}

// The terminal given back for good: a later SIGCONT leaves it alone.
void FinalRestore(int when) {
    g_holding = 0;
    RestoreModes(when);
}

void RestoreAtExit() { FinalRestore(TCSANOW); }

// The terminal back as it was and the start-up's cleanup done, then the
// signal's own action (the program ends by it, with its usual status, even
// where the parent left it blocked).
void OnEndingSignal(int signal) {
    FinalRestore(TCSANOW);
    if (void (*cleanup)() = g_ending_cleanup) cleanup();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// A crash: the terminal back as it was, then the handler from before ours
// (the default, or a sanitizer's report).
void RestoreAfterFault() { FinalRestore(TCSANOW); }
using FaultHandlers = platform::core::FaultHandlers<RestoreAfterFault>;

void OnInterrupt(int) {
    g_break = 1;
    g_input = 1;
    Wake();
}
void OnResize(int) {
    g_resized = 1;
    g_graphics_lost = 1;
    g_input = 1;
    Wake();
}
// SIGIO: from the terminal (F_SETSIG gives it a positive code) input came;
// sent from outside it ends the program.
void OnInput(int signal, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code <= 0) OnEndingSignal(signal);
    g_input = 1;
    Wake();
}

// Going on after a stop, or after one that did not happen: raw again (a
// shell may have set the terminal's modes meanwhile), and the screen drawn
// again.
void GoOn() {
    if (!g_holding) return;
    int saved_errno = errno;
    SetRawModes();
    if (g_graphics_left) {
        g_graphics_left = 0;
        WriteSequence(g_enter_graphics);
    }
    g_graphics_lost = 1;
    g_resized = 1;
    g_input = 1;
    Wake();
    errno = saved_errno;
}

// Stopped from outside (Ctrl-Z is a key here): the terminal as it was while
// stopped. The kernel drops the stop of a session leader (and of any orphaned
// process group): then the modes are not given back, and in any case they are
// set again when it goes on.
void OnStop(int) {
    int saved_errno = errno;
    if (getsid(0) != getpid()) RestoreModes(TCSANOW);
    struct sigaction plain {
    }, ours{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &ours);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stops here until SIGCONT, where the kernel lets it
    sigaction(SIGTSTP, &ours, nullptr);
    GoOn();
    errno = saved_errno;
}

// Continued, after SIGTSTP or any other stop.
void OnContinue(int) { GoOn(); }

void InstallHandlers() {
    g_ending_count = 0;
    for (int signal : kEndingSignals) g_ending[g_ending_count++] = signal;
    for (int signal = SIGRTMIN; signal <= SIGRTMAX && g_ending_count < std::size(g_ending);
         ++signal)
        g_ending[g_ending_count++] = signal;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnEndingSignal;
    // One the parent chose to ignore stays ignored (nohup: the hang-up).
    for (size_t i = 0; i < g_ending_count; ++i) {
        sigaction(g_ending[i], nullptr, &g_old_ending[i]);
        const bool ignored = g_old_ending[i].sa_handler == SIG_IGN;
        if (g_ending[i] == SIGHUP) g_hang_up_ignored = ignored;
        if (!ignored) sigaction(g_ending[i], &action, nullptr);
    }
    // No SA_RESTART: a wait in poll() ends at once for the break.
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, &g_old_int);
    action.sa_handler = OnResize;
    sigaction(SIGWINCH, &action, &g_old_winch);
    action.sa_handler = OnStop;
    sigaction(SIGTSTP, &action, &g_old_tstp);
    action.sa_handler = OnContinue;
    sigaction(SIGCONT, &action, &g_old_cont);
    // Past a file-size limit a write fails (EFBIG, disk full) instead.
    action.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &action, &g_old_xfsz);
    // Arrivals come at any time: no system call of the program ends by them.
    struct sigaction input {};
    sigemptyset(&input.sa_mask);
    input.sa_sigaction = OnInput;
    input.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(SIGIO, &input, &g_old_io);
    // Whatever the parent left blocked, these come through: input, the break,
    // resizes, stops and continues are what the handlers above are for.
    sigset_t ours;
    sigemptyset(&ours);
    for (int signal : {SIGIO, SIGINT, SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&ours, signal);
    sigprocmask(SIG_UNBLOCK, &ours, &g_old_mask);
    FaultHandlers::Install();
}

void RemoveHandlers() {
    FaultHandlers::Remove();
    sigprocmask(SIG_SETMASK, &g_old_mask, nullptr);
    sigaction(SIGIO, &g_old_io, nullptr);
    sigaction(SIGXFSZ, &g_old_xfsz, nullptr);
    sigaction(SIGCONT, &g_old_cont, nullptr);
    sigaction(SIGTSTP, &g_old_tstp, nullptr);
    sigaction(SIGWINCH, &g_old_winch, nullptr);
    sigaction(SIGINT, &g_old_int, nullptr);
    for (size_t i = g_ending_count; i-- > 0;) sigaction(g_ending[i], &g_old_ending[i], nullptr);
}

// All of `text`, unless the descriptor is gone: then there is nothing to show it on.
void WriteText(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// The terminal's size; 0x0 when it does not say.
winsize SizeOf(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) size = {};
    return size;
}

bool TooSmall(const winsize& size) {
    return size.ws_col != 0 && size.ws_row != 0 && (size.ws_col < 80 || size.ws_row < 25);
}

void Sleep(std::chrono::milliseconds ms) {
    timespec pause{0, static_cast<long>(ms.count()) * 1'000'000};
    nanosleep(&pause, nullptr);
}

// Ctrl-C while waiting for a larger terminal: the shell's prompt on a line of
// its own, then the program ends by the signal, as any would.
int g_waiting_fd = -1;
void OnInterruptWhileWaiting(int signal) {
    if (write(g_waiting_fd, "\r\n", 2) < 0) {
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Started in the background of its controlling terminal, whose shell owns
// it: waits silently, stopped by SIGTTOU as any change of the modes would be,
// until brought to the foreground (where SIGTTOU is ignored, in steps).
void WaitForForeground(int fd) {
    for (;;) {
        const pid_t foreground = tcgetpgrp(fd);
        if (foreground <= 0 || foreground == getpgrp()) return;
        termios modes;
        if (tcgetattr(fd, &modes) == 0 && tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EIO)
            return;  // an orphaned group: no shell will bring it back
        Sleep(platform::pacing::kForegroundLook);
    }
}

// A terminal smaller than 80x25 is first asked to resize itself (xterm's
// window-size request, which others ignore); one that stays too small shows
// why the program waits, kept up to date, until it is large enough. Typing
// meanwhile is dropped. The terminal's modes are left alone throughout.
// Nothing is written while the program is in the background.
void WaitUntilLargeEnough(int in_fd, int out_fd) {
    winsize size = SizeOf(out_fd);
    if (!TooSmall(size)) return;
    WaitForForeground(in_fd);
    size = SizeOf(out_fd);
    if (!TooSmall(size)) return;
    WriteText(out_fd, "\x1b[8;" + std::to_string(std::max<int>(size.ws_row, 25)) + ";" +
                          std::to_string(std::max<int>(size.ws_col, 80)) + "t");
    for (int tries = 0; tries < platform::pacing::kResizeAnswerTries && TooSmall(size); ++tries) {
        Sleep(platform::pacing::kResizeAnswerWait);
        size = SizeOf(out_fd);
    }
    if (!TooSmall(size)) return;
    g_waiting_fd = out_fd;
    struct sigaction action {
    }, old_int;
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnInterruptWhileWaiting;
    sigaction(SIGINT, &action, &old_int);
    winsize shown{};
    for (;; Sleep(platform::pacing::kSizeLook)) {
        WaitForForeground(in_fd);
        size = SizeOf(out_fd);
        if (!TooSmall(size)) break;
        if (size.ws_col != shown.ws_col || size.ws_row != shown.ws_row) {
            WriteText(out_fd, std::string("\r\x1b[K") + program_invocation_short_name +
                                  ": enlarge the window to at least 80x25, now " +
                                  std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
                                  "; Ctrl-C ends");
            shown = size;
        }
    }
    sigaction(SIGINT, &old_int, nullptr);
    if (shown.ws_col != 0 || shown.ws_row != 0) WriteText(out_fd, "\r\x1b[K");
    tcflush(in_fd, TCIFLUSH);
}

}  // namespace

std::unique_ptr<TtyBackend> TtyBackend::Open(int in_fd, int out_fd, platform::Clock& clock,
                                             std::string& error) {
    if (!isatty(in_fd) || !isatty(out_fd)) {
        error = "needs a terminal to run in";
        return nullptr;
    }
    const char* name = std::getenv("TERM");
    if (const char* why = terminfo::Unsuitable(name)) {
        error = std::string("the terminal (TERM=") + name + ") " + why +
                ", which the 80x25 screen needs";
        return nullptr;
    }
    WaitUntilLargeEnough(in_fd, out_fd);
    termios saved;
    if (g_modes_changed || !Retried([&] { return tcgetattr(in_fd, &saved); })) {
        error = std::string("cannot set up the terminal: ") +
                std::strerror(g_modes_changed ? EBUSY : errno);
        return nullptr;
    }
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
    // Handlers first: from the moment the modes change, every way out puts them back.
    g_restore_fd = in_fd;
    g_saved_modes = saved;
    InstallHandlers();
    static bool exit_hook = (std::atexit(RestoreAtExit), true);
    (void)exit_hook;
    g_raw_wanted = RawModes(saved, getpid());
    g_raw_modes = g_raw_wanted;
    g_modes_changed = 1;
    g_holding = 1;
    // Started in the background, the change stops the program (SIGTTOU) until
    // it is brought to the foreground; the call then ends by SIGCONT's handler.
    if (!SetRawModes()) {
        int e = errno;
        FinalRestore(TCSANOW);
        RemoveHandlers();
        error = std::string("cannot set up the terminal: ") + std::strerror(e);
        return nullptr;
    }
    g_break = 0;
    g_resized = 0;
    return std::unique_ptr<TtyBackend>(new TtyBackend(in_fd, out_fd, -1, clock));
}

void TtyBackend::SetEndingSignalCleanup(void (*cleanup)()) { g_ending_cleanup = cleanup; }

std::unique_ptr<TtyBackend> TtyBackend::OpenControllingTerminal(platform::Clock& clock,
                                                                std::string& error) {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A terminal that is not the controlling one (setsid, su -c): the
        // program runs on it, out of reach of its job-control signals.
        if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
            return Open(STDIN_FILENO, STDOUT_FILENO, clock, error);
        error = "needs a terminal to run in (no controlling terminal)";
        return nullptr;
    }
    std::unique_ptr<TtyBackend> backend = Open(fd, fd, clock, error);
    if (!backend) {
        close(fd);
        return nullptr;
    }
    backend->owned_fd_ = fd;
    return backend;
}

TtyBackend::TtyBackend(int in_fd, int out_fd, int owned_fd, platform::Clock& clock)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      owned_fd_(owned_fd),
      glyphs_(GlyphsFor(LocaleCodeset())),
      encoder_(glyphs_),
      clock_(clock),
      decoder_(KeyCharset::For(LocaleCodeset())) {
    // SIGIO to this thread on input; without it a working loop looks every
    // kUnsignalledLook (breaks, resizes and continues raise the flag all the same).
    g_input = 1;
    const int flags = fcntl(in_fd_, F_GETFL);
    f_owner_ex owner{F_OWNER_TID, gettid()};
    if (flags >= 0 && fcntl(in_fd_, F_SETOWN_EX, &owner) == 0 &&
        fcntl(in_fd_, F_SETSIG, SIGIO) == 0 && fcntl(in_fd_, F_SETFL, flags | O_ASYNC) == 0)
        saved_status_flags_ = flags;
}

TtyBackend::~TtyBackend() {
    // No more arrival signals before their handler goes.
    if (saved_status_flags_ >= 0) fcntl(in_fd_, F_SETFL, saved_status_flags_);
    FinalRestore(TCSADRAIN);
    RemoveHandlers();
    if (owned_fd_ >= 0) close(owned_fd_);
}

void TtyBackend::WriteAll(std::string_view bytes) { WriteText(out_fd_, bytes); }

void TtyBackend::Present(const console::Model& screen) {
    if (hidden_) {
        *hidden_ = screen;  // drawn when the graphics go
        return;
    }
    if (g_resized) {
        g_resized = 0;
        encoder_.Invalidate();
    }
    std::string bytes = encoder_.Next(screen);
    if (!bytes.empty()) WriteAll(bytes);
}

bool TtyBackend::ReadInput(int64_t now_ms) {
    pollfd p{in_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(in_fd_, buffer, sizeof buffer);
    if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<size_t>(n)), now_ms, events_);
        KeepReports();
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Hung up: the same way out as the hang-up signal, whatever the mask;
        // where the parent ignores that, the program goes on without input.
        if (!g_hang_up_ignored) OnEndingSignal(SIGHUP);
        input_ended_ = true;
    }
    return false;
}

// The terminal's reports are kept for ReadReports: of a flood that nothing
// reads, the latest.
void TtyBackend::KeepReports() {
    std::vector<Report> reports = decoder_.TakeReports();
    constexpr size_t kMostKept = 1024;
    if (reports_.size() + reports.size() > kMostKept) reports_.clear();
    reports_.insert(reports_.end(), reports.begin(), reports.end());
}

TerminalSize TtyBackend::Size() {
    const winsize size = SizeOf(out_fd_);
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

std::vector<Report> TtyBackend::ReadReports(std::chrono::milliseconds wait) {
    const int64_t deadline = NowMs() + std::max<int64_t>(wait.count(), 0);
    for (;;) {
        const int64_t now = NowMs();
        // Signalled, the terminal is read only once something came.
        if (saved_status_flags_ < 0 || g_input) {
            g_input = 0;
            while (ReadInput(now)) {
            }
        }
        decoder_.Advance(now, events_);
        KeepReports();
        // Keys read here are delivered at the console's next poll; a signal
        // that wants the terminal looked at ends the wait too.
        const bool keys = !events_.empty() || g_break;
        if (keys || decoder_.holding()) g_input = 1;
        if (keys || g_graphics_lost || input_ended_ || !reports_.empty() || now >= deadline)
            return std::exchange(reports_, {});
        int64_t until = deadline;
        if (decoder_.holding()) until = std::min(until, std::max(now, decoder_.deadline_ms()));
        pollfd p[] = {{in_fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        if (poll(p, 2, static_cast<int>(until - now)) > 0 && p[1].revents != 0) TakeWakeUps();
    }
}

void TtyBackend::HideText(const char* leave, const char* enter) {
    if (!hidden_) hidden_.emplace();
    g_leave_graphics = leave;
    g_enter_graphics = enter;
    g_graphics_left = 0;
    g_graphics_lost = 0;
    SetSuspendKey(true);
}

void TtyBackend::ShowText() {
    if (!hidden_) return;
    WriteAll(g_leave_graphics ? g_leave_graphics : "");
    g_leave_graphics = nullptr;
    g_enter_graphics = nullptr;
    SetSuspendKey(false);
    const console::Model screen = *hidden_;
    hidden_.reset();
    reports_.clear();
    encoder_.Invalidate();
    WriteAll(encoder_.Next(screen));
}

bool TtyBackend::TakeGraphicsLost() {
    const bool lost = g_graphics_lost != 0;
    g_graphics_lost = 0;
    return lost;
}

void TtyBackend::Deliver(platform::KeyBuffer& keys) {
    if (g_break) {
        g_break = 0;
        keys.PushBreak();
    }
    keys.Deliver(events_);
}

const volatile sig_atomic_t* TtyBackend::InputArrival() { return &g_input; }

std::chrono::milliseconds TtyBackend::LookEvery() {
    return saved_status_flags_ >= 0 ? std::chrono::milliseconds::max()
                                    : platform::pacing::kUnsignalledLook;
}

void TtyBackend::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    if (input_ended_) {
        // Nothing can be typed any more: a wait for a key ends the program.
        if (wait.count() > 0) runtime::halt(kHungUpCode);
        return;
    }
    // Lowered before the look, so that an arrival during it brings another.
    g_input = 0;
    LookAtTerminal(keys, wait);
    if (decoder_.holding()) g_input = 1;  // its time runs out at a later look
}

int TtyBackend::WakeDescriptor() { return g_wake[0]; }

void TtyBackend::TakeWakeUps() {
    char bytes[64];
    while (g_wake[0] >= 0 && read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
}

void TtyBackend::LookAtTerminal(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    const int64_t deadline = NowMs() + std::max<int64_t>(wait.count(), 0);
    for (;;) {
        if (g_resized) {
            // Resized or continued: the screen is to be drawn whole again, at the
            // pacer's rule (a flood of resizes is one redraw a frame at most).
            g_resized = 0;
            encoder_.Invalidate();
            screen_lost_ = true;
        }
        int64_t now = NowMs();
        while (ReadInput(now)) keys.Deliver(events_);
        decoder_.Advance(now, events_);
        Deliver(keys);
        // A key, a break, a screen to draw again or the end of input ends the wait.
        if (!keys.Empty() || screen_lost_ || input_ended_ || now >= deadline) return;
        int64_t until = deadline;
        if (decoder_.holding()) until = std::min(until, std::max(now, decoder_.deadline_ms()));
        pollfd p[] = {{in_fd_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        if (poll(p, 2, static_cast<int>(until - now)) > 0 && p[1].revents != 0) TakeWakeUps();
    }
}

void TtyBackend::WriteStandardOutput(std::string_view text) {
    // Output processing stays on in our raw mode, so on the terminal "\n"
    // comes out as CR LF; into a file or pipe the text goes as it is.
    WriteText(STDOUT_FILENO, text);
}

}  // namespace term
