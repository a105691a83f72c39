#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedBackend;
using platform::testing::RunScripted;

files::TextFile g_file;  // program-wide, as in the programs

// Each test in a fresh current directory.
class Files : public test_support::InScratchDirectory {
protected:
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Names in the directory, temporary files included.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void WriteResult() {
        files::set_attributes("RESULT.TXT", files::kArchive);
        files::create(g_file, "RESULT.TXT");
        files::write(g_file, "header");
        files::line_end(g_file);
        files::write(g_file, "1024");
        files::line_end(g_file);
        files::close(g_file);
    }
};

TEST_F(Files, LinesEndInCrLf) {
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"RESULT.TXT"});
}

TEST_F(Files, ContentDoesNotDependOnTheBuffer) {
    std::string expected;
    for (int i = 0; i < 300; ++i) expected += std::string(i % 7, 'a' + i % 26) + "\r\n";
    expected += std::string(1000, 'z');
    ScriptedBackend backend;
    int code = RunScripted(backend, [] {
        files::create(g_file, "BIG.TXT");
        for (int i = 0; i < 300; ++i) {
            files::write(g_file, std::string(i % 7, 'a' + i % 26));
            files::line_end(g_file);
        }
        files::write(g_file, std::string(1000, 'z'));
        files::close(g_file);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Read("BIG.TXT"), expected);
}

TEST_F(Files, HaltBeforeCloseKeepsTheEarlierFileWhole) {
    std::ofstream("RESULT.TXT") << "earlier";
    ScriptedBackend backend;
    int code = RunScripted(backend, [] {
        files::create(g_file, "RESULT.TXT");
        files::write(g_file, std::string(500, 'x'));  // some of it already written out
        runtime::halt(255);
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(Read("RESULT.TXT"), "earlier");
    EXPECT_EQ(Entries(), std::vector<std::string>{"RESULT.TXT"});  // no temporary file left

    // The stale file variable of that run does no harm to the next one.
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
}

TEST_F(Files, SignalCleanupRemovesOnlyTheUnfinishedFile) {
    std::ofstream("RESULT.TXT") << "earlier";
    ScriptedBackend backend;
    std::vector<std::string> after_signal;
    int code = RunScripted(backend, [&] {
        files::create(g_file, "RESULT.TXT");
        files::write(g_file, std::string(500, 'x'));
        files::remove_unfinished_after_signal();  // what an ending signal's handler does
        after_signal = Entries();                 // the handler then ends the program
        runtime::halt(143);
    });
    EXPECT_EQ(code, 143);
    EXPECT_EQ(after_signal, std::vector<std::string>{"RESULT.TXT"});
    EXPECT_EQ(Read("RESULT.TXT"), "earlier");

    // A closed file is no longer the handler's business.
    EXPECT_EQ(RunScripted(backend,
                          [] {
                              WriteResult();
                              files::remove_unfinished_after_signal();
                          }),
              0);
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
}

// The run's watcher, told of each file finished: the name, and what the file
// held under it at that moment.
struct Watcher final : platform::FileWatcher {
    std::vector<std::pair<std::string, std::string>> told;
    void Finished(std::string_view name) override {
        std::ifstream in{std::string(name), std::ios::binary};
        std::stringstream s;
        s << in.rdbuf();
        told.emplace_back(name, s.str());
    }
};

TEST_F(Files, TheWatcherIsToldOfEachFileOnceItIsWhole) {
    using Told = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        void (*body)();
        Told told;
    } const cases[] = {
        {"written", WriteResult, {{"RESULT.TXT", "header\r\n1024\r\n"}}},
        {"written twice",
         [] {
             WriteResult();
             WriteResult();
         },
         {{"RESULT.TXT", "header\r\n1024\r\n"}, {"RESULT.TXT", "header\r\n1024\r\n"}}},
        {"halted before the close",
         [] {
             files::create(g_file, "RESULT.TXT");
             files::write(g_file, "partial");
             runtime::halt(255);
         },
         {}},
        {"failed at the close",
         [] {
             files::create(g_file, "FULL.TXT");
             int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
             ::dup2(full, g_file.fd);  // a full disk
             ::close(full);
             files::write(g_file, "f");
             files::close(g_file);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        Watcher watcher;
        platform::Devices devices = backend.devices();
        devices.files = &watcher;
        platform::RunProgram(devices, c.body);
        EXPECT_EQ(watcher.told, c.told);
    }
}

TEST_F(Files, ReadOnlyFileIsReplaced) {
    std::ofstream("RESULT.TXT") << "old";
    fs::permissions("RESULT.TXT", fs::perms::owner_read | fs::perms::group_read);
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
    EXPECT_TRUE((fs::status("RESULT.TXT").permissions() & fs::perms::owner_write) !=
                fs::perms::none);
}

// The earlier file is replaced by name, never changed: another name of it (a
// hard link) keeps its contents and its read-only mode.
TEST_F(Files, OtherNamesOfTheEarlierFileStayAsTheyWere) {
    std::ofstream("RESULT.TXT") << "old";
    fs::permissions("RESULT.TXT", fs::perms::owner_read | fs::perms::group_read);
    fs::create_hard_link("RESULT.TXT", "OTHER.TXT");
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend,
                          [] {
                              WriteResult();
                              files::set_attributes("MISSING.TXT", files::kArchive);  // passed over
                          }),
              0);
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
    EXPECT_EQ(Read("OTHER.TXT"), "old");
    EXPECT_EQ(fs::status("OTHER.TXT").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(Files, SymbolicLinkIsReplacedNotFollowed) {
    std::ofstream("target.txt") << "precious";
    fs::permissions("target.txt", fs::perms::owner_read);
    fs::create_symlink("target.txt", "RESULT.TXT");
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    EXPECT_FALSE(fs::is_symlink("RESULT.TXT"));
    EXPECT_EQ(Read("RESULT.TXT"), "header\r\n1024\r\n");
    EXPECT_EQ(Read("target.txt"), "precious");
    EXPECT_EQ(fs::status("target.txt").permissions(), fs::perms::owner_read);
}

TEST_F(Files, FailuresAreRuntimeErrorsWithDosCodes) {
    struct FailCase {
        const char* name;
        void (*body)();
        int code;
    };
    const FailCase kCases[] = {
        {"missing directory", [] { files::create(g_file, "missing/RESULT.TXT"); }, 3},
        {"name too long", [] { files::create(g_file, std::string(80, 'n')); }, 3},
        {"a directory of that name",
         [] {
             fs::create_directory("DIR.TXT");
             files::create(g_file, "DIR.TXT");
         },
         5},
        {"write without create",
         [] {
             files::TextFile never;
             files::write(never, "x");
         },
         103},
    };
    for (const FailCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        EXPECT_EQ(RunScripted(backend, c.body), c.code);
        char expected[32];
        std::snprintf(expected, sizeof expected, "Runtime error %03d at ", c.code);
        EXPECT_TRUE(backend.standard_output().starts_with(expected)) << backend.standard_output();
    }
}

// A fault while the file is written: the earlier file stays and the
// temporary goes, whatever handler the fault meets next.
TEST_F(Files, FaultWhileWritingLeavesNoTemporary) {
    std::ofstream("RESULT.TXT") << "earlier";
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_DEATH(
            {
                ScriptedBackend backend;
                RunScripted(backend, [signal] {
                    files::create(g_file, "RESULT.TXT");
                    files::write(g_file, std::string(500, 'x'));
                    if (signal == SIGSEGV) {  // a real one: a write to a read-only page
                        void* page =
                            mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                        *static_cast<volatile char*>(page) = 1;
                    } else if (signal == SIGILL) {
                        __builtin_trap();
                    }
                    raise(signal);
                });
            },
            "");
        EXPECT_EQ(Entries(), std::vector<std::string>{"RESULT.TXT"});
        EXPECT_EQ(Read("RESULT.TXT"), "earlier");
    }
}

// Temporaries left by runs that were killed outright: this file's, their
// process gone and their lock free, go; any other stays.
TEST_F(Files, StaleTemporariesOfTheFileAreRemoved) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string stale = ".RESULT.TXT." + dead + ".abc123";
    const std::vector<std::string> kept = {
        ".OTHER.TXT." + dead + ".abc123",   // another file's
        ".RESULT.TXT." + dead + ".locked",  // its lock still held (by a child, say)
        ".RESULT.TXT.1.abc123",             // its process alive
        ".RESULT.TXT.x",
    };
    std::ofstream(stale) << "stale";
    for (const std::string& name : kept) std::ofstream(name) << "kept";
    int locked = ::open(kept[1].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(locked, LOCK_EX), 0);
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    ::close(locked);
    std::vector<std::string> expected = kept;
    expected.push_back("RESULT.TXT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
}

// A private result stays private: the new file has the earlier one's mode,
// its owner's write permission added, and its group.
TEST_F(Files, NewFileTakesTheEarlierFilesModeAndGroup) {
    const mode_t mask = umask(022);
    umask(mask);
    struct Case {
        mode_t earlier;  // 0: none
        mode_t expected;
    } const cases[] = {
        {0600, 0600},
        {0640, 0640},
        {0444, 0644},
        {0, 0666 & ~mask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earlier);
        fs::remove("RESULT.TXT");
        if (c.earlier != 0) {
            std::ofstream("RESULT.TXT") << "old";
            ASSERT_EQ(chmod("RESULT.TXT", c.earlier), 0);
        }
        ScriptedBackend backend;
        EXPECT_EQ(RunScripted(backend, WriteResult), 0);
        struct stat st;
        ASSERT_EQ(stat("RESULT.TXT", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
    // A group of the user's (any, for root).
    gid_t groups[64];
    int count = getgroups(64, groups);
    gid_t other = geteuid() == 0 ? 4242 : getegid();
    for (int i = 0; i < count; ++i)
        if (groups[i] != getegid()) other = groups[i];
    if (other == getegid()) GTEST_SKIP() << "the user has one group only";
    ASSERT_EQ(chown("RESULT.TXT", static_cast<uid_t>(-1), other), 0);
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, WriteResult), 0);
    struct stat st;
    ASSERT_EQ(stat("RESULT.TXT", &st), 0);
    EXPECT_EQ(st.st_gid, other);
}

// In a directory that the user cannot write: an earlier file that the user
// can write is rewritten in place at close (and left whole by a halt before
// it); otherwise access is denied.
TEST_F(Files, UnwritableDirectoryWritesAWritableFileInPlace) {
    struct Case {
        const char* name;
        const char* earlier;  // null: none; else the earlier file's text
        fs::perms mode;
        bool symlink;  // RESULT.TXT a link to it
        void (*body)();
        int code;
        const char* after;  // the text at RESULT.TXT afterwards
    } const cases[] = {
        {"no earlier file", nullptr, fs::perms::none, false, WriteResult, 5, nullptr},
        {"a writable earlier file", "earlier, and longer than the result",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false, WriteResult,
         0, "header\r\n1024\r\n"},
        {"halted before the close", "earlier", fs::perms::owner_read | fs::perms::owner_write,
         false,
         [] {
             files::create(g_file, "RESULT.TXT");
             files::write(g_file, std::string(500, 'x'));
             runtime::halt(255);
         },
         255, "earlier"},
        {"a read-only earlier file: the user's, so no longer read-only", "earlier",
         fs::perms::owner_read, false, WriteResult, 0, "header\r\n1024\r\n"},
        {"a link to a writable file", "earlier", fs::perms::owner_read | fs::perms::owner_write,
         true, WriteResult, 5, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directory("locked");
        if (c.earlier != nullptr) {
            const char* file = c.symlink ? "locked/target" : "locked/RESULT.TXT";
            std::ofstream(file) << c.earlier;
            fs::permissions(file, c.mode);
            if (c.symlink) fs::create_symlink("target", "locked/RESULT.TXT");
        }
        struct stat before {};
        lstat("locked/RESULT.TXT", &before);
        // Root writes anywhere: then the run is nobody's.
        const bool root = geteuid() == 0;
        if (root) {
            fs::permissions(dir(), fs::perms::others_exec, fs::perm_options::add);
            for (const char* path : {"locked", "locked/RESULT.TXT", "locked/target"})
                lchown(path, 65534, 65534);
        }
        fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
        pid_t child = fork();
        if (child == 0) {
            if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
            if (chdir("locked") != 0) _exit(98);
            ScriptedBackend backend;
            Watcher watcher;
            platform::Devices devices = backend.devices();
            devices.files = &watcher;
            const int code = platform::RunProgram(devices, c.body);
            // Told of the file once written whole in place, of none else.
            _exit(watcher.told.size() != (code == 0 ? 1u : 0u) ? 97 : code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code);
        fs::permissions("locked", fs::perms::owner_all);
        if (c.after == nullptr) {
            EXPECT_FALSE(fs::exists("locked/RESULT.TXT"));
        } else {
            EXPECT_EQ(Read("locked/RESULT.TXT"), c.after);
            struct stat after {};
            lstat("locked/RESULT.TXT", &after);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
            EXPECT_EQ(after.st_mode, before.st_mode | S_IWUSR) << "the read-only attribute gone";
        }
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator("locked")) left.push_back(e.path().filename());
        EXPECT_LE(left.size(), 2u) << "no temporary file";
        fs::remove_all("locked");
    }
}

// A full disk under a file written in place (its directory not the user's to
// write): error 101 before the earlier text is touched. On a file system of
// 64 KiB of the child's own, which needs root; skipped elsewhere.
TEST_F(Files, DiskFullInPlaceKeepsTheEarlierFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    fs::create_directory("small");
    fs::permissions(dir(), fs::perms::others_exec, fs::perm_options::add);
    pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        std::ofstream("small/RESULT.TXT") << "earlier";
        {
            std::ofstream filler("small/filler");
            for (const std::string block(1024, 'f'); filler << block << std::flush;) {
            }
        }
        if (lchown("small/RESULT.TXT", 65534, 65534) != 0 || chmod("small", 0555) != 0 ||
            chdir("small") != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(78);
        ScriptedBackend backend;
        const int code = RunScripted(backend, [] {
            files::create(g_file, "RESULT.TXT");
            files::write(g_file, std::string(20000, 'x'));
            files::close(g_file);
        });
        _exit(code != 101 ? 1 : Read("RESULT.TXT") != "earlier" ? 2 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    const int result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result == 77) GTEST_SKIP() << "no small file system could be mounted here";
    EXPECT_NE(result, 1) << "not error 101";
    EXPECT_NE(result, 2) << "the earlier file was changed";
    EXPECT_EQ(result, 0);
}

TEST_F(Files, DiskFullIsError101AndLeavesNothing) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full in place of the file's descriptor stands in for a full disk:
    // met when the buffer fills, or at close.
    for (const size_t length : {sizeof g_file.buffer + 200, size_t{200}}) {
        SCOPED_TRACE(length);
        ScriptedBackend backend;
        int code = RunScripted(backend, [length] {
            files::create(g_file, "FULL.TXT");
            int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            ::dup2(full, g_file.fd);  // the variable now writes to a full device
            ::close(full);
            files::write(g_file, std::string(length, 'f'));
            files::close(g_file);
        });
        EXPECT_EQ(code, 101);
        EXPECT_TRUE(Entries().empty());
    }
}

}  // namespace
