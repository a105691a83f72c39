/*
 * Runs a program in a pseudo-terminal, types into it and follows its output on an emulated screen,
 * so that tests can wait for what a user would see. Nothing runs in the background: output is
 * read, and the program's end noticed, while one of the waits is running, and most waits go
 * through WaitUntil, which pumps the pty and then tries a predicate. Two flags carry the state
 * between calls: drained_ says the pty will give no more, exited_ that the process has been reaped
 * and status_ holds its end. RunWithoutTerminal is separate and uses pipes in a new session.
 */
#include "tests/e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative time-out as "wait for ever", which a deadline just
// passed would otherwise ask for.
int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// A descriptor of the process, readable once it has ended; -1 where the
// kernel has none.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Waits up to `ms` for the process of `pidfd` to end (a millisecond without
// a descriptor).
void AwaitEnd(int pidfd, int ms) {
    pollfd end{pidfd, POLLIN, 0};
    // The short sleep also follows a failed poll, so a caller's loop does not spin.
    if (pidfd < 0 || poll(&end, 1, ms) < 0) usleep(1000);
}

// The harness's environment with the options' entries put in (same name: replaced).
std::vector<std::string> ChildEnvironment(const Options& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    // The screen reads UTF-8, and so the program is told: a UTF-8 locale
    // whatever the harness runs in.
    std::vector<std::string> extra = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    extra.insert(extra.end(), options.env.begin(), options.env.end());
    for (const std::string& add : extra) {
        // The name keeps its '=', so that "TERM=" does not also match "TERMINFO=". Options come
        // last in the list and so replace the two defaults too: a test's LC_ALL=pl_PL removes
        // LC_ALL=C.UTF-8.
        std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(env,
                      [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        env.push_back(add);
    }
    return env;
}

// In the child, after fork: working directory, then exec. Only async-signal-safe calls.
[[noreturn]] void ExecChild(const Options& options, char* const* argv, char* const* envp) {
    // Ends with _exit, not exit, so the child does not flush stdio buffers or run exit handlers
    // copied from the harness. A test sees 126 for a directory that cannot be entered and 127 for
    // a failed exec.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : options.blocked_signals) sigaddset(&blocked, signal);
    // The signal mask and ignored signals survive execve, so the program starts with both in
    // place.
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    for (int signal : options.ignored_signals) ::signal(signal, SIG_IGN);
    execve(options.path.c_str(), argv, envp);
    _exit(127);
}

// An argument or environment list in the form execve takes. The pointers lead into the strings of
// storage, so storage must not change after construction, and a copy of the object would still
// point into the first one's strings.
struct Argv {
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    explicit Argv(std::vector<std::string> items) : storage(std::move(items)) {
        for (std::string& s : storage) pointers.push_back(s.data());
        // execve finds the end of the list by this null.
        pointers.push_back(nullptr);
    }
    char* const* get() { return pointers.data(); }
};

Argv MakeArgv(const Options& options) {
    std::vector<std::string> items = {options.path};
    items.insert(items.end(), options.args.begin(), options.args.end());
    return Argv(items);
}

// An exit code comes back as it is and a signal as its negative: exit(106) gives 106, SIGKILL
// gives -9.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return kStillRunning;
}

// Terminal replies (cursor reports and the like) go back to the program.
void WriteBack(const char* bytes, size_t len, void* user) {
    int fd = *static_cast<int*>(user);
    while (len > 0) {
        // A write may take just part of the bytes, so the loop goes on with the rest. An error
        // other than EINTR drops what is left without telling the caller.
        ssize_t n = write(fd, bytes, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        len -= static_cast<size_t>(n);
    }
}

}  // namespace

// The screen's reply callback reads master_ when it is called, not when it is made, so it may be
// set up before forkpty has filled the descriptor in.
PtyProcess::PtyProcess(const Options& options)
    : device_attributes_(options.device_attributes),
      screen_(options.rows, options.columns, [this](std::string_view reply) {
          // Replies of the form ESC [ ? ... c are the terminal's device attributes, and the
          // options may put their own in their place. A cursor report ends in R and passes
          // unchanged.
          if (!device_attributes_.empty() && reply.starts_with("\x1b[?") && reply.ends_with('c'))
              reply = device_attributes_;
          WriteBack(reply.data(), reply.size(), &master_);
      }) {
    // Both lists are built before the fork, as the child must not allocate memory.
    Argv argv = MakeArgv(options);
    Argv envp(ChildEnvironment(options));
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_xpixel = static_cast<unsigned short>(options.columns * options.cell_width);
    size.ws_ypixel = static_cast<unsigned short>(options.rows * options.cell_height);
    // forkpty: new session, the pty's slave side as controlling terminal and as
    // standard input, output and error.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) ExecChild(options, argv.get(), envp.get());
    // Programs started later must not inherit the master: a copy held open there would keep HangUp
    // from closing the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    pidfd_ = OpenPidfd(pid_);
}

PtyProcess::~PtyProcess() {
    if (!exited_ && pid_ > 0) {
        // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to an end
        // and leaves no zombie.
        kill(pid_, SIGKILL);
        Reap(true);
    }
    if (master_ >= 0) close(master_);
    if (pidfd_ >= 0) close(pidfd_);
}

void PtyProcess::Send(std::string_view bytes) { WriteBack(bytes.data(), bytes.size(), &master_); }

void PtyProcess::Signal(int signal) {
    // Once reaped, the process id may belong to another process, so nothing is sent then.
    if (!exited_) kill(pid_, signal);
}

void PtyProcess::Resize(int rows, int columns) {
    // The screen changes first, so that what the program redraws on the SIGWINCH from the ioctl
    // lands on the new size.
    screen_.Resize(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

// Closing the master hangs up the terminal, and the kernel sends SIGHUP to the session leader, the
// program. With drained_ set, later waits leave the closed descriptor alone and WaitExit relies on
// the process's end.
void PtyProcess::HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    drained_ = true;
}

// One read of what waits (up to timeout_ms for it). False when nothing more
// will come: the program has ended and its output is drained.
bool PtyProcess::ReadOnce(int timeout_ms) {
    if (drained_) return false;
    pollfd p{master_, POLLIN, 0};
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) return true;
    // A time-out also returns true: true means more may come, not that something was read.
    if (r <= 0) return true;
    char buffer[8192];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
        // The raw bytes are kept beside the screen, since a bell or an overwritten text leaves no
        // trace there.
        output_.append(buffer, static_cast<size_t>(n));
        screen_.Write(std::string_view(buffer, static_cast<size_t>(n)));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    // EIO (or end of file): every slave descriptor is closed.
    drained_ = true;
    return false;
}

void PtyProcess::Reap(bool block) {
    if (exited_) return;
    int status = 0;
    pid_t r;
    do {
        // Without blocking, waitpid gives 0 while the program runs, and exited_ stays false.
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        exited_ = true;
        status_ = status;
    }
}

// Waits for the first output, then takes all that is already there without waiting, so that a
// predicate is less likely to see a half-drawn screen.
void PtyProcess::Pump(std::chrono::milliseconds wait) {
    if (!ReadOnce(static_cast<int>(wait.count()))) return;
    while (!drained_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ReadOnce(0);
    }
}

bool PtyProcess::WaitUntil(const std::function<bool()>& predicate,
                           std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    Pump();
    // The predicate is tried before the deadline and drained_ are looked at, so the last output
    // still counts and a zero timeout still gets one try.
    while (!predicate()) {
        if (Clock::now() >= deadline) return false;
        if (drained_) {
            // Nothing more will be shown; the predicate cannot become true.
            return false;
        }
        // Waits in slices of at most 50 ms because a predicate may depend on things that bring no
        // output, such as a file or the process's state.
        Pump(std::chrono::milliseconds{std::min(RemainingMs(deadline), 50)});
    }
    return true;
}

bool PtyProcess::WaitForRow(int row, std::string_view text, std::chrono::milliseconds timeout) {
    // The whole row must equal the text; WaitForText accepts it as a part of a row.
    return WaitUntil([&] { return RowText(row) == text; }, timeout);
}

bool PtyProcess::Asleep() const {
    // The last ')' is sought because the name may hold one itself: in "12 (a) b) S 1" the state S
    // stands two places after it. With the process gone the line is empty and the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which is in parentheses.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

bool PtyProcess::WaitUntilAsleep(std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return Asleep(); }, timeout);
}

bool PtyProcess::WaitUntilInputTaken(std::chrono::milliseconds timeout) {
    // The terminal's own side, opened again, tells what it holds unread.
    const char* name = ptsname(master_);
    // O_NOCTTY keeps the harness from taking this as its controlling terminal. The descriptor must
    // be closed again, as an open slave keeps the master from reporting the end of output.
    const int slave =
        name != nullptr ? open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (slave < 0) return false;
    const bool taken = WaitUntil(
        [&] {
            int unread = 0;
            // An empty queue alone is not enough, as the program may still be working on the keys
            // it has just read.
            return ioctl(slave, FIONREAD, &unread) == 0 && unread == 0 && Asleep();
        },
        timeout);
    close(slave);
    return taken;
}

namespace {

// The time-out of the poll or ppoll the process's main thread sleeps in, in
// milliseconds (a wait without one: the largest); -1 when it is in neither.
int64_t PollTimeoutMs(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream in(proc + "/syscall");
    long number = -1;
    std::string arguments[3];
    // The file holds the call's number and its arguments in hexadecimal. A process that is not
    // blocked shows the word "running", which fails to parse as a number and gives -1.
    if (!(in >> number >> arguments[0] >> arguments[1] >> arguments[2])) return -1;
    const uint64_t timeout = std::stoull(arguments[2], nullptr, 16);
    constexpr int64_t kForever = INT64_MAX;
#ifdef SYS_poll
    if (number == SYS_poll) {
        // poll's time-out is an int, so just the low 32 bits count: 0xffffffff becomes -1, a wait
        // without end.
        const int ms = static_cast<int>(static_cast<uint32_t>(timeout));
        return ms < 0 ? kForever : ms;
    }
#endif
    if (number != SYS_ppoll) return -1;
    if (timeout == 0) return kForever;
    timespec at{};
    const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0) return -1;
    // ppoll's third argument is an address in the other process, so the timespec is read from that
    // process's memory. 1 s and 500,000,000 ns give 1500.
    const bool read = pread(mem, &at, sizeof at, static_cast<off_t>(timeout)) == sizeof at;
    close(mem);
    return read ? at.tv_sec * 1000 + at.tv_nsec / 1'000'000 : -1;
}

}  // namespace

bool PtyProcess::WaitUntilWaitingAtLeast(std::chrono::milliseconds at_least,
                                         std::chrono::milliseconds timeout) {
    // Compares the time-out the call was given, not what remains of it.
    return WaitUntil([&] { return PollTimeoutMs(pid_) >= at_least.count(); }, timeout);
}

bool PtyProcess::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return WaitUntil(
        [&] {
            for (int row = 1; row <= rows(); ++row)
                if (RowText(row).find(text) != std::string::npos) return true;
            return false;
        },
        timeout);
}

int PtyProcess::WaitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // Reaping comes before the deadline check, so a zero timeout can ask whether the program
        // has ended. Pumping meanwhile keeps a program that fills the pty from blocking on its
        // output.
        Reap(false);
        if (exited_) break;
        if (Clock::now() >= deadline) return kStillRunning;
        Pump(std::chrono::milliseconds{std::min(RemainingMs(deadline), 20)});
        if (drained_) {
            // The pty is closed; the process is about to end.
            AwaitEnd(pidfd_, std::min(RemainingMs(deadline), 20));
        }
    }
    // The program has ended: read what it left in the pty. A grandchild that
    // kept the slave open must not stall us, so this is bounded too.
    while (!drained_ && Clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ReadOnce(0);
    }
    return DecodeStatus(status_);
}

DetachedRun RunWithoutTerminal(const Options& options, std::chrono::milliseconds timeout) {
    DetachedRun run;
    Argv argv = MakeArgv(options);
    Argv envp(ChildEnvironment(options));
    int out[2], err[2];
    // The pipe ends close on exec, while the copies dup2 makes for 1 and 2 stay open in the
    // program.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        setsid();  // a new session has no controlling terminal
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        ExecChild(options, argv.get(), envp.get());
    }
    const int pidfd = OpenPidfd(pid);
    // The harness's own write ends must go, or the reads below would not see the end of the
    // output.
    close(out[1]);
    close(err[1]);
    auto deadline = start + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.standard_output, &run.standard_error};
    int open_pipes = 2;
    while (open_pipes > 0 && Clock::now() < deadline) {
        // Both pipes are watched together, so a program filling one cannot block while the harness
        // waits on the other.
        if (poll(fds, 2, std::min(RemainingMs(deadline), 50)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can be read on alone.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    // Its end, as soon as it comes.
    auto ended = [&] {
        siginfo_t info{};
        // WNOWAIT leaves the ended process to be collected by wait4 below, which also gives its
        // CPU time. si_pid stays 0 while it still runs.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    };
    bool timed_out = false;
    while (!ended()) {
        if (Clock::now() >= deadline) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        AwaitEnd(pidfd, std::min(RemainingMs(deadline), 20));
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (pidfd >= 0) close(pidfd);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto in_seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    run.cpu_seconds = in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime);
    // After a time-out exit_code keeps its initial value, so the harness's own SIGKILL is not
    // reported as the program's end.
    if (!timed_out) run.exit_code = DecodeStatus(status);
    return run;
}

std::string BinaryDirectory() { return E2E_BIN_DIR; }

std::string BinaryPath(std::string_view name) {
    return BinaryDirectory() + "/" + std::string(name);
}

Options StackdemoInSixelTerminal(const std::string& binary, std::string device_attributes) {
    // Runs in the binary's own directory. The cell size makes the terminal report 800 by 680
    // pixels, and device_attributes replaces the screen's own reply.
    return {.path = binary,
            .cwd = std::filesystem::path(binary).parent_path().string(),
            .env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=dummy",
                    "STACKDEMO_GRAPHICS=terminal"},
            .rows = 40,
            .columns = 100,
            .cell_width = 8,
            .cell_height = 17,
            .device_attributes = std::move(device_attributes)};
}

}  // namespace e2e
