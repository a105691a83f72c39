#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

TEST_F(Files, DirectoryWithoutWritePermissionIsAccessDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, [] { files::create(g_file, "locked/RESULT.TXT"); }), 5);
}

TEST_F(Files, DiskFullIsError101AndLeavesNothing) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full in place of the file's descriptor stands in for a full disk.
    ScriptedBackend backend;
    int code = RunScripted(backend, [] {
        files::create(g_file, "FULL.TXT");
        int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ::dup2(full, g_file.fd);  // the variable now writes to a full device
        ::close(full);
        files::write(g_file, std::string(200, 'f'));
    });
    EXPECT_EQ(code, 101);
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
