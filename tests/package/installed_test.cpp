// The installed Debian package, end to end: each program started by name from
// a user's PATH, in a directory of its own, in a pseudo-terminal read back
// through libvterm; stackdemo in a window of a private Xvfb. Run by
// tests/package/run once the package is installed, not by ctest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/calculator_fixture.h"
#include "vortell/expected_screens.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bigcalc::testing::ExactFactorial;
using bigcalc::testing::ExactPower;
using bigcalc::testing::FileBytes;
using bigcalc::testing::ResultFile;

// The PATH that Debian gives a user's login shell.
constexpr const char* kUserPath = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";

// The program that a user's shell starts for `name`; empty when there is none.
std::string Command(const std::string& name) {
    std::istringstream dirs(kUserPath);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string path = dir + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// Every test runs in a scratch directory, far from the package's own directories.
class Installed : public test_support::InScratchDirectory {
protected:
    e2e::PtyProcess Start(const std::string& name, std::vector<std::string> env = {}) {
        const std::string path = Command(name);
        EXPECT_EQ(path, "/usr/games/" + name) << "the package's command is not the one on PATH";
        env.push_back(std::string("PATH=") + kUserPath);
        return e2e::PtyProcess({.path = path, .cwd = dir().string(), .env = env});
    }
    // The names in the scratch directory, sorted, each followed by a blank.
    std::string Listing() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir()))
            names.insert(entry.path().filename().string());
        std::string listing;
        for (const auto& name : names) listing += name + " ";
        return listing;
    }
};

TEST_F(Installed, CalculatorsWriteTheirResultWhereTheyAreStarted) {
    const std::string talumo = "TALUMO v1.1 - (c) Pracownia Obliczen 2026";
    {
        auto p = Start("talumo");
        ASSERT_TRUE(p.WaitForRow(3, "Podaj podstawe potegi  :", e2e::kDefaultWait))
            << p.ScreenText();
        p.Send("2\r");
        ASSERT_TRUE(p.WaitForRow(4, "Podaj wykladnik potegi :", e2e::kDefaultWait))
            << p.ScreenText();
        p.Send("100\r");
        ASSERT_TRUE(p.WaitForRow(5, ExactPower(2, 100), e2e::kDefaultWait)) << p.ScreenText();
        p.Send(" ");
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
        EXPECT_EQ(p.RowText(3), "Wynik w pliku TALUMO.TXT.");
        EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(talumo, "2^100", ExactPower(2, 100)));
    }
    {
        auto p = Start("kevrid");
        ASSERT_TRUE(p.WaitForText("Podaj argument :", e2e::kDefaultWait)) << p.ScreenText();
        p.Send("30\r");
        ASSERT_TRUE(p.WaitForRow(5, ExactFactorial(30), e2e::kDefaultWait)) << p.ScreenText();
        p.Send(" ");
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0);
        EXPECT_EQ(p.RowText(3), "Wynik w pliku KEVRID.TXT.");
        const auto file = FileBytes("KEVRID.TXT");
        ASSERT_TRUE(file.has_value());
        EXPECT_NE(file->find("Dzialanie           : 30!\r\n"), std::string::npos) << *file;
        EXPECT_EQ(file->substr(file->size() - ExactFactorial(30).size()), ExactFactorial(30));
    }
    EXPECT_EQ(Listing(), "KEVRID.TXT TALUMO.TXT ");
}

TEST_F(Installed, VortellShowsThePasswordAndItsCode) {
    auto p = Start("vortell", {"SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(p.WaitForRow(10, "Podaj haslo:", e2e::kDefaultWait)) << p.ScreenText();
    ASSERT_TRUE(p.WaitUntilAsleep(e2e::kDefaultWait));  // in its wait: no key typed ahead
    p.Send("Haslo123\r");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += p.RowText(row) + "\n";
    EXPECT_EQ(rows, vortell_screens::Expected("haslo123"));
    EXPECT_EQ(Listing(), "");
}

TEST_F(Installed, StackdemoRunsInAWindowFromAnyDirectory) {
    e2e::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto p = Start("stackdemo", {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11",
                                 "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY="});
    std::string window;
    ASSERT_TRUE(p.WaitUntil(
        [&] {
            std::istringstream found(e2e::OnDisplay(
                server.display(), "xdotool search --onlyvisible --pid " + std::to_string(p.pid())));
            return static_cast<bool>(found >> window);
        },
        20s))
        << "no window" << p.ScreenText();
    // A key while the squares still appear only stops the building: keys until
    // the report shows.
    int code = e2e::kStillRunning;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (code == e2e::kStillRunning && std::chrono::steady_clock::now() < end) {
        e2e::OnDisplay(server.display(), "xdotool key --window " + window + " space");
        code = p.WaitExit(500ms);
    }
    ASSERT_EQ(code, 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), "Memory report:");
    ASSERT_EQ(p.RowText(2).rfind("  Before: ", 0), 0u) << p.ScreenText();
    ASSERT_EQ(p.RowText(4).rfind("  After : ", 0), 0u) << p.ScreenText();
    EXPECT_EQ(p.RowText(2).substr(10), p.RowText(4).substr(10)) << p.ScreenText();
    EXPECT_EQ(Listing(), "") << "stackdemo wrote in the directory it was started from";
}

}  // namespace
