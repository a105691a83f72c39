// talumo rewriting its result file in place (the directory cannot be written,
// the earlier file can) in a hostile environment: a file-size limit, a full
// disk, a signal between the writes, runs at once. The earlier file is left
// whole as it was, with the error's code, or whole as new. As root the runs
// are nobody's, whom the directory refuses; otherwise the user's own, in a
// directory without write permission.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/calculator_fixture.h"

namespace {

namespace fs = std::filesystem;
using bigcalc::testing::ExactPower;
using bigcalc::testing::FileBytes;
using bigcalc::testing::ResultFile;
using bigcalc::testing::WriteFileBytes;

// A calculation of thousands of digits, in a sanitizer build on a busy machine.
constexpr std::chrono::seconds kLongRun{120};
constexpr uid_t kNobody = 65534;

const std::string kTitle = "TALUMO v1.1 - (c) Pracownia Obliczen 2026";

std::string PowerFile(int base, int exponent) {
    return ResultFile(kTitle, std::to_string(base) + "^" + std::to_string(exponent),
                      ExactPower(base, exponent));
}

// 20,000 bytes of an earlier result, longer than any new one here.
std::string LongEarlier() {
    std::string text;
    while (text.size() < 20000) text += "earlier line " + std::to_string(text.size()) + "\r\n";
    return text.substr(0, 20000);
}

// The file's bytes are these; else where they first differ.
::testing::AssertionResult Holds(const std::string& name, const std::string& expected) {
    const std::optional<std::string> bytes = FileBytes(name);
    if (!bytes) return ::testing::AssertionFailure() << "no " << name;
    if (*bytes == expected) return ::testing::AssertionSuccess();
    const size_t first = static_cast<size_t>(
        std::mismatch(bytes->begin(), bytes->end(), expected.begin(), expected.end()).first -
        bytes->begin());
    return ::testing::AssertionFailure()
           << name << " has " << bytes->size() << " bytes (" << expected.size()
           << " expected), the first different at " << first << ", "
           << std::count(bytes->begin(), bytes->end(), '\0') << " NULs";
}

class InPlace : public test_support::InScratchDirectory {
protected:
    void SetUp() override {
        InScratchDirectory::SetUp();
        fs::permissions(dir(), fs::perms::others_exec, fs::perm_options::add);
    }
    static bool Root() { return geteuid() == 0; }

    // "locked/TALUMO.TXT" holding `earlier`, the runner's to write; the
    // directory not the runner's to write.
    std::string Locked(const std::string& earlier) {
        fs::create_directory("locked");
        WriteFileBytes("locked/TALUMO.TXT", earlier);
        if (Root()) {
            EXPECT_EQ(chown("locked/TALUMO.TXT", kNobody, kNobody), 0);
            fs::permissions("locked",
                            fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        } else {
            fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
        }
        return (dir() / "locked").string();
    }

    // As root, a copy of the build's file in the scratch directory, which
    // nobody can reach where the build's tree is its builder's alone (a
    // package build's).
    std::string Reachable(const std::string& path) const {
        if (!Root()) return path;
        const fs::path copy = dir() / fs::path(path).filename();
        if (!fs::exists(copy)) fs::copy_file(path, copy);
        fs::permissions(copy,
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        return copy.string();
    }

    // talumo as the runner, in `cwd`, after the shell's `before` (ulimit).
    e2e::Options Talumo(const std::string& cwd, const std::string& before = ":",
                        std::vector<std::string> env = {}) const {
        e2e::Options options{
            .path = "/bin/sh",
            .args = {"-c", before + "; exec \"$0\"", Reachable(e2e::BinaryPath("talumo"))},
            .cwd = cwd,
            .env = std::move(env)};
        if (Root()) {
            options.args.insert(options.args.begin(), {"--reuid=" + std::to_string(kNobody),
                                                       "--regid=" + std::to_string(kNobody),
                                                       "--clear-groups", "--", options.path});
            options.path = "/usr/bin/setpriv";
        }
        return options;
    }

    // The preloaded faults (file_faults.c) on TALUMO.TXT, and these of theirs.
    std::vector<std::string> Faults(std::vector<std::string> env) const {
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        env.push_back("LD_PRELOAD=" + Reachable(FILE_FAULTS_LIBRARY));
        env.push_back("FAULT_FILE=TALUMO.TXT");
        // The sanitizer's run-time library need not come first.
        env.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                      ":verify_asan_link_order=0");
        return env;
    }

    // Base and exponent typed in; true once the listing's last row is shown.
    static bool Calculate(e2e::PtyProcess& p, int base, int exponent) {
        if (!p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait)) return false;
        p.Send(std::to_string(base) + "\r" + std::to_string(exponent) + "\r");
        return p.WaitUntil([&] { return ListingShown(p, base, exponent); }, kLongRun);
    }
    static bool ListingShown(const e2e::PtyProcess& p, int base, int exponent) {
        const std::string digits = ExactPower(base, exponent);
        const std::string last = digits.substr((digits.size() - 1) / 80 * 80);
        for (int row = 5; row <= p.rows(); ++row) {
            const std::string text = p.RowText(row);
            if (text == last || text.starts_with(last + "Runtime error")) return true;
        }
        return false;
    }
};

// The new text past the limit: error 101 before a byte changed. Within it,
// the new text whole.
TEST_F(InPlace, AFileSizeLimit) {
    struct Case {
        const char* limit;  // in KiB
        int code;
        bool replaced;
    } const cases[] = {{"4", 101, false}, {"64", 0, true}};
    const std::string earlier = LongEarlier();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        e2e::PtyProcess p(Talumo(Locked(earlier), std::string("ulimit -f ") + c.limit));
        ASSERT_TRUE(Calculate(p, 2, 20000)) << p.ScreenText();
        if (c.code == 0) p.Send("x");
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), c.code) << p.ScreenText();
        EXPECT_TRUE(Holds("locked/TALUMO.TXT", c.replaced ? PowerFile(2, 20000) : earlier));
        fs::permissions("locked", fs::perms::owner_all);
        fs::remove_all("locked");
    }
}

// A full ext2 file system (no fallocate) of its own, loop-mounted in a mount
// namespace of the run's: error 101, the earlier file whole, whether the new
// text is longer or overwrites a hole.
TEST_F(InPlace, AFullDiskWithoutPreallocation) {
    if (!Root()) GTEST_SKIP() << "mounting a file system needs root";
    if (std::system("unshare -m true") != 0) GTEST_SKIP() << "no mount namespace here";
    struct Case {
        const char* name;
        std::string earlier;
    } const cases[] = {
        {"earlier file shorter", std::string(5000, 'e')},
        // cp --sparse=always leaves the zeros unallocated.
        {"earlier file with a hole", std::string(4096, 'e') + std::string(15904, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("earlier", c.earlier);
        fs::create_directory("mnt");
        ASSERT_EQ(
            std::system("truncate -s 512K disk && mke2fs -q -F -t ext2 -m 0 -b 1024 -N 512 disk"),
            0);
        const std::string script =
            "mount -o loop disk mnt || { echo 'no loop mount here'; exit 77; }; "
            "cp --sparse=always earlier mnt/TALUMO.TXT && chown 65534:65534 mnt/TALUMO.TXT && "
            "chmod 555 mnt || exit 1; "
            // Then full: a large file, then small ones in what its reserve for metadata left.
            "cat /dev/zero >mnt/filler 2>/dev/null; "
            "i=0; while head -c 1024 /dev/zero >mnt/f$i 2>/dev/null; do i=$((i+1)); done; sync; "
            "cd mnt && setpriv --reuid=65534 --regid=65534 --clear-groups -- \"$0\"; code=$?; "
            "cat TALUMO.TXT >../after; exit $code";
        e2e::PtyProcess p({.path = "/usr/bin/unshare",
                           .args = {"-m", "/bin/sh", "-c", script, e2e::BinaryPath("talumo")},
                           .cwd = dir().string()});
        if (!p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait) &&
            p.WaitExit(e2e::kDefaultWait) == 77)
            GTEST_SKIP() << p.ScreenText();
        ASSERT_TRUE(Calculate(p, 2, 20000)) << p.ScreenText();
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 101) << p.ScreenText();
        EXPECT_TRUE(p.WaitForText("Runtime error 101", e2e::kDefaultWait)) << p.ScreenText();
        EXPECT_TRUE(Holds("after", c.earlier));
        fs::remove_all("mnt");
        fs::remove("disk");
    }
}

// An ending signal between the writes (raised before each change after the
// first) waits until the new text is whole, then ends the program.
TEST_F(InPlace, AnEndingSignalBetweenTheWrites) {
    const std::string earlier = LongEarlier();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        e2e::PtyProcess p(
            Talumo(Locked(earlier), ":", Faults({"FAULT_SIGNAL=" + std::to_string(signal)})));
        ASSERT_TRUE(Calculate(p, 2, 100)) << p.ScreenText();
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), -signal) << p.ScreenText();
        EXPECT_TRUE(Holds("locked/TALUMO.TXT", PowerFile(2, 100)));
        fs::permissions("locked", fs::perms::owner_all);
        fs::remove_all("locked");
    }
}

// Five runs rewriting one file at once, on a slow disk (held at the open until
// all five have opened it): they take turns, and the file is one run's whole.
TEST_F(InPlace, RunsAtOnceTakeTurns) {
    constexpr int kRuns = 5;
    const std::string locked = Locked(LongEarlier());
    fs::create_directory("barrier");
    fs::permissions("barrier", fs::perms::all);
    const std::vector<std::string> env =
        Faults({"FAULT_SLOW=1",
                "FAULT_BARRIER=" + (dir() / "barrier").string() + ":" + std::to_string(kRuns)});
    std::vector<std::unique_ptr<e2e::PtyProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(std::make_unique<e2e::PtyProcess>(Talumo(locked, ":", env)));
        ASSERT_TRUE(runs[i]->WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait))
            << runs[i]->ScreenText();
        runs[i]->Send("2\r" + std::to_string(1000 * (i + 1)) + "\r");
    }
    // Each one's output read while all go on.
    auto all_until = [&](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + kLongRun;
        for (;;) {
            bool all = true;
            for (int i = 0; i < kRuns; ++i) {
                runs[i]->Pump(std::chrono::milliseconds{10});
                all = all && done(i);
            }
            if (all || std::chrono::steady_clock::now() >= deadline) return all;
        }
    };
    ASSERT_TRUE(all_until([&](int i) { return ListingShown(*runs[i], 2, 1000 * (i + 1)); }))
        << "every run's listing";
    for (auto& run : runs) run->Send("x");
    ASSERT_TRUE(all_until([&](int i) {
        return runs[i]->WaitExit(std::chrono::milliseconds{0}) != e2e::kStillRunning;
    })) << "every run's end";
    for (auto& run : runs) EXPECT_EQ(run->WaitExit(e2e::kDefaultWait), 0) << run->ScreenText();
    ::testing::AssertionResult whole = Holds("locked/TALUMO.TXT", PowerFile(2, 1000));
    for (int i = 1; i < kRuns && !whole; ++i)
        whole = Holds("locked/TALUMO.TXT", PowerFile(2, 1000 * (i + 1)));
    EXPECT_TRUE(whole) << "no run's whole file";
}

}  // namespace
