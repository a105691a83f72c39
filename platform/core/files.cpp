#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/core/context.h"
#include "platform/core/fault_handlers.h"

namespace files {
namespace {

using platform::core::Context;
using platform::core::Ctx;
using platform::core::OpenFile;

constexpr size_t kMaxName = 79;

// The DOS error code that stands for this errno.
int DosCode(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;  // path not found
        case EMFILE:
        case ENFILE:
            return 4;  // too many open files
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 101;  // disk full
        case ENXIO:
        case ENODEV:
            return 152;  // drive not ready
        case EIO:
            return 162;  // hardware failure
        default:
            return 5;  // access denied: EACCES, EPERM, EROFS, EISDIR, ...
    }
}

// The temporary names of unfinished files again, in plain storage, for a
// handler of a signal that ends the program (it may not touch the context).
constexpr int kSignalSlots = 8;
constexpr size_t kSignalNameSize = 192;
char g_signal_names[kSignalSlots][kSignalNameSize];
volatile sig_atomic_t g_signal_used[kSignalSlots];

// While a temporary file exists, a fault (a crash) removes it first, then
// meets the handler from before (the terminal's, a sanitizer's, the default).
using FaultHandlers = platform::core::FaultHandlers<remove_unfinished_after_signal>;

void RememberForSignals(const std::string& temp) {
    if (temp.size() >= kSignalNameSize) return;
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signal_used[i]) continue;
        std::memcpy(g_signal_names[i], temp.c_str(), temp.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_signal_used[i] = 1;
        FaultHandlers::Install();
        return;
    }
}

void ForgetForSignals(const std::string& temp) {
    bool any = false;
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signal_used[i] && temp == g_signal_names[i]) g_signal_used[i] = 0;
        any = any || g_signal_used[i];
    }
    if (!any) FaultHandlers::Remove();
}

OpenFile* Find(Context& c, TextFile& file) {
    for (OpenFile& open : c.open_files) {
        if (open.file == &file && open.fd == file.fd) return &open;
    }
    return nullptr;
}

void Discard(Context& c, OpenFile* open) {
    ForgetForSignals(open->temp_name);
    ::close(open->fd);
    if (!open->temp_name.empty()) ::unlink(open->temp_name.c_str());
    open->file->fd = -1;
    open->file->buffered = 0;
    open->file->held.clear();
    c.open_files.erase(c.open_files.begin() + (open - c.open_files.data()));
}

// Drops the unfinished file and ends the program with the error's code.
[[noreturn]] void FailOpen(Context& c, OpenFile* open, int error, const void* caller) {
    Discard(c, open);
    platform::core::Fail(DosCode(error), caller);
}

bool WriteAll(int fd, const char* data, size_t length, int& error) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

void Flush(Context& c, OpenFile* open, const void* caller) {
    TextFile& file = *open->file;
    int error = 0;
    if (open->temp_name.empty()) {
        file.held.append(file.buffer, static_cast<size_t>(file.buffered));  // in place: at close
    } else if (file.buffered > 0 &&
               !WriteAll(file.fd, file.buffer, static_cast<size_t>(file.buffered), error)) {
        FailOpen(c, open, error, caller);
    }
    file.buffered = 0;
}

void Append(TextFile& file, std::string_view text, const void* caller) {
    Context& c = Ctx();
    OpenFile* open = Find(c, file);
    if (open == nullptr) platform::core::Fail(103, caller);  // file not open
    while (!text.empty()) {
        size_t room = sizeof file.buffer - static_cast<size_t>(file.buffered);
        size_t take = std::min(room, text.size());
        std::memcpy(file.buffer + file.buffered, text.data(), take);
        file.buffered += static_cast<int>(take);
        text.remove_prefix(take);
        if (file.buffered == static_cast<int>(sizeof file.buffer)) Flush(c, open, caller);
    }
}

std::string Directory(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A temporary file is named ".NAME.PID.xxxxxx" beside NAME and locked while it
// is written. One left by a process that ended without removing it (killed
// outright, or the machine stopped) is stale: this user's, its process gone,
// its lock free. Removed before a new one is made.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        name.remove_prefix(prefix.size());
        const size_t dot = name.find('.');
        if (dot == 0 || dot == std::string_view::npos || name.size() - dot != 7 ||
            name.substr(0, dot).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        const long pid = std::strtol(std::string(name.substr(0, dot)).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        const std::string path = dir + entry->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

// The earlier file's mode (its owner may write the new one: the read-only
// attribute goes) and group, as far as the user may give them.
void TakeModeOf(int fd, const struct stat& earlier) {
    if (::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) != 0) {
        // Not a group of the user's: the new file keeps the user's own.
    }
    ::fchmod(fd, (earlier.st_mode & 0777) | S_IWUSR);
}

// `length` bytes at `offset`, `done` counting those written.
bool WriteAllAt(int fd, const char* data, size_t length, off_t offset, size_t& done, int& error) {
    for (done = 0; done < length;) {
        ssize_t n = ::pwrite(fd, data + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The file is whole under its name: the run's watcher, if any, is told.
void Finished(Context& c, const TextFile& file) {
    if (c.devices.files != nullptr) c.devices.files->Finished(file.name);
}

// The whole text over the earlier file's, so that the file is at every moment
// either the earlier text or, once this returns, the new one:
// - locked, so that runs rewriting it at once take turns;
// - the room first: the file-size limit is checked, and what goes past the
//   earlier end is written there before any earlier byte is touched (on a full
//   disk that fails, and the file is cut back to its earlier end);
// - the earlier bytes about to be overwritten are read aside and put back when
//   overwriting or cutting fails (an I/O error, a hole in the file or a file
//   system that needs room to overwrite);
// - the signals that would end the program wait from the first change to the
//   end (only SIGKILL and a crash can come between).
// So a runtime error leaves the earlier file as it was, and the new text is
// whole once the program goes on.
void CloseInPlace(Context& c, OpenFile* open, const void* caller) {
    TextFile& file = *open->file;
    const int fd = file.fd;
    const std::string& text = file.held;
    const off_t size = static_cast<off_t>(text.size());
    int error = 0;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat earlier {};
    rlimit limit;
    if (::fstat(fd, &earlier) != 0) {
        error = errno;
    } else if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
               static_cast<rlim_t>(size) > limit.rlim_cur) {
        error = EFBIG;
    }
    const off_t kept = std::min(size, earlier.st_size);
    std::string aside(error == 0 ? static_cast<size_t>(kept) : 0, '\0');
    for (size_t read = 0; read < aside.size();) {
        ssize_t n = ::pread(fd, aside.data() + read, aside.size() - read, static_cast<off_t>(read));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            aside.resize(read);  // write-only: what could not be read cannot be put back
            break;
        }
        read += static_cast<size_t>(n);
    }
    sigset_t ending, before;
    sigfillset(&ending);
    for (int fault : platform::core::kFaultSignals) sigdelset(&ending, fault);
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    size_t done = 0, over = 0;
    if (error == 0 && size > earlier.st_size &&
        !WriteAllAt(fd, text.data() + kept, text.size() - static_cast<size_t>(kept), kept, done,
                    error)) {
        if (::ftruncate(fd, earlier.st_size) != 0) {
            // The tail stays past the earlier end; the earlier text is whole.
        }
    } else if (error == 0) {
        if (WriteAllAt(fd, text.data(), static_cast<size_t>(kept), 0, over, error)) {
            if (size < earlier.st_size && ::ftruncate(fd, size) != 0)
                error = errno;
            else if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
                error = errno;
        }
        if (error != 0) {
            // What was overwritten put back, and the earlier end.
            size_t restored = 0;
            int ignored = 0;
            WriteAllAt(fd, aside.data(), std::min(over, aside.size()), 0, restored, ignored);
            if (::ftruncate(fd, earlier.st_size) != 0 || ::fsync(fd) != 0) {
                // Nothing more to try; the first error is reported.
            }
        }
    }
    file.held.clear();
    file.held.shrink_to_fit();
    c.open_files.erase(c.open_files.begin() + (open - c.open_files.data()));
    file.fd = -1;
    ::close(fd);  // after the sync: what it could report is settled
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (error != 0) platform::core::Fail(DosCode(error), caller);
    Finished(c, file);
}

// For reading too where the user may, so that close can put back what it overwrote.
int OpenForRewrite(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    return fd >= 0 || errno != EACCES ? fd
                                      : ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
}

// The earlier file opened for writing in place. One of the user's own that is
// read-only loses that first, as it would to a new file.
int OpenInPlace(const std::string& name, const struct stat& earlier) {
    int fd = OpenForRewrite(name);
    if (fd >= 0 || errno != EACCES || earlier.st_uid != ::geteuid()) return fd;
    const int held = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) return -1;
    struct stat now, opened;
    if (::fstat(held, &now) == 0 && now.st_dev == earlier.st_dev && now.st_ino == earlier.st_ino &&
        ::fchmod(held, (now.st_mode & 07777) | S_IWUSR) == 0) {
        fd = OpenForRewrite(name);
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_ino != now.st_ino ||
                        opened.st_dev != now.st_dev)) {
            ::close(fd);
            fd = -1;
        }
    }
    ::close(held);
    return fd;
}

}  // namespace

void set_attributes(std::string_view, uint8_t) {
    // Nothing to change: create replaces the name by rename, which a read-only
    // file does not prevent, and the earlier file (perhaps with other names)
    // stays as it was.
}

void create(TextFile& file, std::string_view name) {
    const void* caller = PLATFORM_CALLER_ADDRESS();
    Context& c = Ctx();
    if (OpenFile* open = Find(c, file)) Discard(c, open);
    file.fd = -1;
    file.buffered = 0;
    file.name.assign(name);
    file.temp_name.clear();
    if (name.empty() || name.size() > kMaxName || name.find('\0') != std::string_view::npos ||
        name.back() == '/') {
        platform::core::Fail(3, caller);
    }
    struct stat earlier;
    const bool exists = ::lstat(file.name.c_str(), &earlier) == 0;
    if (exists && S_ISDIR(earlier.st_mode)) platform::core::Fail(5, caller);
    const bool regular = exists && S_ISREG(earlier.st_mode);
    file.held.clear();

    // Written beside the final name, which it takes at close.
    const std::string dir = Directory(file.name);
    std::string prefix = ".";
    prefix.append(file.name, dir.size()).push_back('.');
    RemoveStaleTemporaries(dir, prefix);
    const std::string base = dir + prefix + std::to_string(::getpid()) + ".";
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t seed = static_cast<uint64_t>(ts.tv_nsec) ^ static_cast<uint64_t>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[7];
        static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int i = 0; i < 6; ++i) suffix[i] = kAlphabet[(seed >> (15 + 5 * i)) % 36];
        suffix[6] = '\0';
        std::string temp = base + suffix;
        // Private until it has the earlier file's mode.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        regular ? 0600 : 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            if (regular) TakeModeOf(fd, earlier);
            file.fd = fd;
            file.temp_name = temp;
            c.open_files.push_back(OpenFile{&file, fd, temp});
            RememberForSignals(temp);
            return;
        }
        if (errno == EEXIST) continue;
        const int error = errno;
        // No new name in this directory, but the earlier file may be written:
        // then it is, in place, at close.
        if (regular && (error == EACCES || error == EPERM || error == EROFS)) {
            fd = OpenInPlace(file.name, earlier);
            if (fd >= 0) {
                file.fd = fd;
                c.open_files.push_back(OpenFile{&file, fd, std::string()});
                return;
            }
        }
        platform::core::Fail(DosCode(error), caller);
    }
    platform::core::Fail(5, caller);
}

void write(TextFile& file, std::string_view text) { Append(file, text, PLATFORM_CALLER_ADDRESS()); }

void line_end(TextFile& file) { Append(file, "\r\n", PLATFORM_CALLER_ADDRESS()); }

void close(TextFile& file) {
    const void* caller = PLATFORM_CALLER_ADDRESS();
    Context& c = Ctx();
    OpenFile* open = Find(c, file);
    if (open == nullptr) platform::core::Fail(103, caller);
    Flush(c, open, caller);
    // What the program has shown so far reaches the screen before the wait for the disk.
    c.pacer.BeforeWait();
    if (open->temp_name.empty()) {
        CloseInPlace(c, open, caller);
        return;
    }
    if (::fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) {
        FailOpen(c, open, errno, caller);
    }
    // The data is on disk; the name is the last thing to change.
    int fd = file.fd;
    std::string temp = open->temp_name;
    ForgetForSignals(temp);
    c.open_files.erase(c.open_files.begin() + (open - c.open_files.data()));
    file.fd = -1;
    file.temp_name.clear();
    if (::close(fd) != 0 && errno != EINTR) {
        int error = errno;
        ::unlink(temp.c_str());
        platform::core::Fail(DosCode(error), caller);
    }
    if (::rename(temp.c_str(), file.name.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        platform::core::Fail(DosCode(error), caller);
    }
    std::string dir = Directory(file.name);
    int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    Finished(c, file);
}

void remove_unfinished_after_signal() {
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signal_used[i]) ::unlink(g_signal_names[i]);
    }
}

}  // namespace files

namespace platform::core {

void DiscardOpenFiles(Context& c) {
    for (OpenFile& open : c.open_files) {
        files::ForgetForSignals(open.temp_name);
        ::close(open.fd);
        if (!open.temp_name.empty()) ::unlink(open.temp_name.c_str());
    }
    c.open_files.clear();
}

}  // namespace platform::core
