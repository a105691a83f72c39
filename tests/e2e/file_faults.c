// Faults in the environment of a program's result file, preloaded into the
// program (LD_PRELOAD). They concern the descriptors of the file whose name is
// FAULT_FILE:
//   FAULT_SIGNAL=N          signal N raised before every change to the file
//                           (write, pwrite, ftruncate) but the first, as if
//                           sent from outside between them;
//   FAULT_BARRIER=DIR:COUNT opened for writing, the program marks DIR and
//                           waits there until COUNT programs have;
//   FAULT_SLOW=1            changes go a byte at a time, 50 us apart, as on
//                           a slow disk.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int changes;  // to the file so far

static int IsTheFile(int fd) {
    const char* name = getenv("FAULT_FILE");
    if (name == NULL) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    const char* base = strrchr(path, '/');
    return base != NULL && strcmp(base + 1, name) == 0;
}

static void BeforeChange(int fd) {
    const char* signal = getenv("FAULT_SIGNAL");
    if (signal != NULL && IsTheFile(fd) && changes++ > 0) raise(atoi(signal));
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

static void Pause(long nanoseconds) {
    const struct timespec pause = {0, nanoseconds};
    nanosleep(&pause, NULL);
}

static int Slow(int fd) {
    const char* slow = getenv("FAULT_SLOW");
    return slow != NULL && IsTheFile(fd);
}

static void Barrier(const char* path) {
    const char* barrier = getenv("FAULT_BARRIER");
    const char* name = getenv("FAULT_FILE");
    const char* base = strrchr(path, '/');
    if (barrier == NULL || name == NULL || strcmp(base != NULL ? base + 1 : path, name) != 0)
        return;
    const char* colon = strrchr(barrier, ':');
    if (colon == NULL) return;
    char dir[4096], mark[4200];
    snprintf(dir, sizeof dir, "%.*s", (int)(colon - barrier), barrier);
    const int count = atoi(colon + 1);
    snprintf(mark, sizeof mark, "%s/%d", dir, (int)getpid());
    int fd =
        REAL("open", int (*)(const char*, int, ...))(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) close(fd);
    // A safety net of a minute for a program that never comes.
    for (int round = 0; round < 60000; ++round) {
        int seen = 0;
        DIR* listing = opendir(dir);
        if (listing == NULL) return;
        for (struct dirent* e; (e = readdir(listing)) != NULL;)
            if (e->d_name[0] != '.') ++seen;
        closedir(listing);
        if (seen >= count) return;
        Pause(1000000);
    }
}

ssize_t pwrite64(int fd, const void* data, size_t length, off_t offset) {
    ssize_t (*real)(int, const void*, size_t, off_t) =
        REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t));
    BeforeChange(fd);
    if (!Slow(fd) || length <= 1) return real(fd, data, length, offset);
    size_t done = 0;
    for (; done < length; ++done) {
        if (real(fd, (const char*)data + done, 1, offset + (off_t)done) != 1)
            return done > 0 ? (ssize_t)done : -1;
        Pause(50000);
    }
    return (ssize_t)done;
}

ssize_t pwrite(int fd, const void* data, size_t length, off_t offset) {
    return pwrite64(fd, data, length, offset);
}

ssize_t write(int fd, const void* data, size_t length) {
    ssize_t (*real)(int, const void*, size_t) = REAL("write", ssize_t(*)(int, const void*, size_t));
    BeforeChange(fd);
    if (!Slow(fd) || length <= 1) return real(fd, data, length);
    size_t done = 0;
    for (; done < length; ++done) {
        if (real(fd, (const char*)data + done, 1) != 1) return done > 0 ? (ssize_t)done : -1;
        Pause(50000);
    }
    return (ssize_t)done;
}

int ftruncate64(int fd, off_t length) {
    BeforeChange(fd);
    return REAL("ftruncate64", int (*)(int, off_t))(fd, length);
}

int ftruncate(int fd, off_t length) { return ftruncate64(fd, length); }

static int OpenAndWait(const char* real_name, const char* path, int flags, mode_t mode) {
    int fd = REAL(real_name, int (*)(const char*, int, ...))(path, flags, mode);
    if (fd >= 0 && (flags & O_ACCMODE) != O_RDONLY) Barrier(path);
    return fd;
}

// open and open64 alike (the mode is there only with O_CREAT or O_TMPFILE).
#define OPEN_THEN_BARRIER(name)                                                             \
    int name(const char* path, int flags, ...) {                                            \
        va_list arguments;                                                                  \
        va_start(arguments, flags);                                                         \
        mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0; \
        va_end(arguments);                                                                  \
        return OpenAndWait(#name, path, flags, mode);                                       \
    }
OPEN_THEN_BARRIER(open)
OPEN_THEN_BARRIER(open64)
