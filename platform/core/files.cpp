#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/core/context.h"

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

void RememberForSignals(const std::string& temp) {
    if (temp.size() >= kSignalNameSize) return;
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signal_used[i]) continue;
        std::memcpy(g_signal_names[i], temp.c_str(), temp.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_signal_used[i] = 1;
        return;
    }
}

void ForgetForSignals(const std::string& temp) {
    for (int i = 0; i < kSignalSlots; ++i) {
        if (g_signal_used[i] && temp == g_signal_names[i]) g_signal_used[i] = 0;
    }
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
    ::unlink(open->temp_name.c_str());
    open->file->fd = -1;
    open->file->buffered = 0;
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
    if (file.buffered > 0 &&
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
    struct stat st;
    if (::lstat(file.name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        platform::core::Fail(5, caller);
    }

    // Written beside the final name, which it takes at close.
    std::string base = Directory(file.name) + "." + file.name.substr(file.name.rfind('/') + 1);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t seed = static_cast<uint64_t>(ts.tv_nsec) ^ static_cast<uint64_t>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char suffix[8];
        static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        suffix[0] = '.';
        for (int i = 1; i < 7; ++i) suffix[i] = kAlphabet[(seed >> (10 + 5 * i)) % 36];
        suffix[7] = '\0';
        std::string temp = base + suffix;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd = fd;
            file.temp_name = temp;
            c.open_files.push_back(OpenFile{&file, fd, temp});
            RememberForSignals(temp);
            return;
        }
        if (errno != EEXIST) platform::core::Fail(DosCode(errno), caller);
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
        ::unlink(open.temp_name.c_str());
    }
    c.open_files.clear();
}

}  // namespace platform::core
