#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

// The whole text over the earlier file's, which then ends where it ends. The
// descriptor is still at the start: nothing was written to it before.
void CloseInPlace(Context& c, OpenFile* open, const void* caller) {
    TextFile& file = *open->file;
    const int fd = file.fd;
    int error = 0;
#ifdef __linux__
    // The room first, so that a full disk fails before the earlier text is
    // touched (where the file system cannot say, the writes find out).
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(file.held.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        error = errno;
#endif
    if (error == 0 && WriteAll(fd, file.held.data(), file.held.size(), error) &&
        ::ftruncate(fd, static_cast<off_t>(file.held.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = errno;
    file.held.clear();
    file.held.shrink_to_fit();
    c.open_files.erase(c.open_files.begin() + (open - c.open_files.data()));
    file.fd = -1;
    if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
    if (error != 0) platform::core::Fail(DosCode(error), caller);
}

// The earlier file opened for writing in place. One of the user's own that is
// read-only loses that first, as it would to a new file.
int OpenInPlace(const std::string& name, const struct stat& earlier) {
    int fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES || earlier.st_uid != ::geteuid()) return fd;
    const int held = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held < 0) return -1;
    struct stat now, opened;
    if (::fstat(held, &now) == 0 && now.st_dev == earlier.st_dev && now.st_ino == earlier.st_ino &&
        ::fchmod(held, (now.st_mode & 07777) | S_IWUSR) == 0) {
        fd = ::open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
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
