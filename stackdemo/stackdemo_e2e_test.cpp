// The real stackdemo in a real window: an Xvfb server of its own, the program
// started from a pseudo-terminal, the pointer driven with xdotool, the window
// read back from xwd screenshots, the memory report read from the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/paint.h"
#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

using e2e::OnDisplay;
using e2e::OnPath;

using e2e::ParseXwd;
using e2e::Rgb;
using e2e::Screenshot;

// The 640x480 screen inside the window: origin and scale on the root window.
struct Placement {
    int x = 0, y = 0;
    double scale_x = 1, scale_y = 1;
};

class Window {
public:
    Window(const std::string& display, const Placement& placement)
        : display_(display), placement_(placement) {}

    // The screen pixel (x, y) as the root window shows it, sampled at its centre.
    Rgb Pixel(const Screenshot& shot, int x, int y) const {
        const int rx = placement_.x + int((x + 0.5) * placement_.scale_x);
        const int ry = placement_.y + int((y + 0.5) * placement_.scale_y);
        return shot.At(rx, ry);
    }
    std::optional<Screenshot> Shoot() const {
        return ParseXwd(OnDisplay(display_, "xwd -root -silent"));
    }
    // Window-relative position of the screen pixel's centre.
    std::string Where(int x, int y) const {
        return std::to_string(int((x + 0.5) * placement_.scale_x)) + " " +
               std::to_string(int((y + 0.5) * placement_.scale_y));
    }

private:
    std::string display_;
    Placement placement_;
};

std::map<std::string, int> ShellVariables(const std::string& text) {
    std::map<std::string, int> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return values;
}

// Screen pixels whose colour matches `color` over the whole screen, as a
// summed-area table: full squares are then found in constant time each.
class ColorTable {
public:
    ColorTable(const Window& w, const Screenshot& shot, Rgb color) : sums_(641 * 481, 0) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                sums_[(y + 1) * 641 + x + 1] = (w.Pixel(shot, x, y) == color) +
                                               sums_[y * 641 + x + 1] + sums_[(y + 1) * 641 + x] -
                                               sums_[y * 641 + x];
    }
    int Count(int x1, int y1, int x2, int y2) const {  // inclusive
        return sums_[(y2 + 1) * 641 + x2 + 1] - sums_[y1 * 641 + x2 + 1] -
               sums_[(y2 + 1) * 641 + x1] + sums_[y1 * 641 + x1];
    }
    // Some 41x41 square containing (x, y), below the status bar, all in the
    // colour, but for the pixels of the pointer's arrow when its tip is at (x, y).
    bool FullSquareAround(int x, int y, bool arrow_at_point = false) const {
        const int ax2 = x + graphics::kPointerColumns - 1, ay2 = y + graphics::kPointerRows - 1;
        for (int y1 = std::max(38, y - 40); y1 <= y && y1 + 40 < 480; ++y1)
            for (int x1 = std::max(0, x - 40); x1 <= x && x1 + 40 < 640; ++x1) {
                int matching = Count(x1, y1, x1 + 40, y1 + 40);
                if (arrow_at_point) {  // the arrow's pixels count as matching
                    const int ix2 = std::min(ax2, x1 + 40), iy2 = std::min(ay2, y1 + 40);
                    matching += (ix2 - x + 1) * (iy2 - y + 1) - Count(x, y, ix2, iy2);
                }
                if (matching == 41 * 41) return true;
            }
        return false;
    }

private:
    std::vector<int> sums_;
};

bool Eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// White pixels in the status bar: a title shown.
int WhiteInBar(const Window& w, const Screenshot& shot) {
    int white = 0;
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 560; ++x) {
            const Rgb c = w.Pixel(shot, x, y);
            white += c.r > 200 && c.g > 200 && c.b > 200;
        }
    return white;
}

TEST(StackdemoWindow, HoverClickRaiseAndReport) {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    e2e::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string& display = server.display();

    e2e::Options options;
    options.path = e2e::BinaryPath("stackdemo");
    options.cwd = e2e::BinaryDirectory();  // the driver and font files are there
    // Under the sanitizers, the leak checker's thread tracer crashes at exit
    // among the renderer's library threads; leaks are checked in-process.
    options.env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11",
                   "ASAN_OPTIONS=detect_leaks=0"};
    e2e::PtyProcess p(options);
    const std::string pid = std::to_string(p.pid());
    std::string id;
    ASSERT_TRUE(Eventually(
        [&] {
            p.Pump();
            return !(id = e2e::WindowOf(display, p.pid())).empty();
        },
        20s))
        << "no window of pid " << pid << (p.exited() ? " (ended)" : "")
        << "; windows named stackdemo: " << OnDisplay(display, "xdotool search --name stackdemo")
        << p.ScreenText();
    const auto geometry =
        ShellVariables(OnDisplay(display, "xdotool getwindowgeometry --shell " + id));
    ASSERT_GT(geometry.count("WIDTH"), 0u);
    const Placement placement{geometry.at("X"), geometry.at("Y"), geometry.at("WIDTH") / 640.0,
                              geometry.at("HEIGHT") / 480.0};
    ASSERT_GE(placement.scale_x, 1.0);
    const Window window(display, placement);
    auto move = [&](int x, int y) {
        OnDisplay(display, "xdotool mousemove --window " + id + " " + window.Where(x, y));
    };

    // Rest the pointer in the status bar: once the scene is built, the pointer
    // loop shows the status bar's own title there.
    auto white_in_bar = [&](const Screenshot& shot) { return WhiteInBar(window, shot); };
    // The shot to pick a square from is taken once the screen has settled: two
    // shots alike, so that no frame was being painted in between.
    move(600, 30);
    std::optional<Screenshot> before, previous;
    ASSERT_TRUE(Eventually(
        [&] {
            previous = std::move(before);
            before = window.Shoot();
            return before && white_in_bar(*before) > 20 && previous &&
                   previous->pixels == before->pixels;
        },
        60s))
        << "no title in the status bar, on a screen that settled";

    // A square that shows only in part: its colour fills no 41x41 square around
    // the point before the click. Searched on a coarse grid, avoiding pure
    // light blue, the background's colour.
    const Rgb light_blue = window.Pixel(*before, 637, 477);
    int cx = -1, cy = -1;
    Rgb color{};
    std::map<uint32_t, ColorTable> tables;
    for (int y = 60; y < 460 && cx < 0; y += 7)
        for (int x = 20; x < 620 && cx < 0; x += 7) {
            const Rgb c = window.Pixel(*before, x, y);
            if (c == light_blue) continue;
            const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            auto table = tables.find(key);
            if (table == tables.end())
                table = tables.emplace(key, ColorTable(window, *before, c)).first;
            // Not whole even with the arrow's pixels counted in, as they
            // will be while the pointer rests there.
            if (!table->second.FullSquareAround(x, y, true)) cx = x, cy = y, color = c;
        }
    ASSERT_GE(cx, 0) << "no partly covered square found";

    // Hovering it puts another title in the status bar.
    auto bar_differs = [&](const Screenshot& a, const Screenshot& b) {
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 560; ++x)
                if (window.Pixel(a, x, y) != window.Pixel(b, x, y)) return true;
        return false;
    };
    move(cx, cy);
    std::optional<Screenshot> hovering;
    EXPECT_TRUE(Eventually(
        [&] {
            hovering = window.Shoot();
            return hovering && white_in_bar(*hovering) > 20 && bar_differs(*hovering, *before);
        },
        60s))
        << "the status bar does not show the hovered square's title";

    // Pressed there and moved into the status bar while the program is
    // stopped, so that it takes both in one look: the press is seen where it
    // was made, and the square raised. The button is held till then.
    ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
    OnDisplay(display, "xdotool mousedown 1");
    move(600, 30);
    ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
    std::optional<Screenshot> after;
    EXPECT_TRUE(Eventually(
        [&] {
            after = window.Shoot();
            return after && ColorTable(window, *after, color).FullSquareAround(cx, cy);
        },
        60s))
        << "the square pressed is not on top";
    OnDisplay(display, "xdotool mouseup 1");
    ASSERT_TRUE(after);
    EXPECT_GT(white_in_bar(*after), 20) << "no title in the status bar";

    OnDisplay(display, "xdotool key --window " + id + " a");
    ASSERT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
    EXPECT_EQ(p.RowText(1), "Memory report:");
    ASSERT_EQ(p.RowText(2).rfind("  Before: ", 0), 0u) << p.ScreenText();
    ASSERT_EQ(p.RowText(3).rfind("  During: ", 0), 0u) << p.ScreenText();
    ASSERT_EQ(p.RowText(4).rfind("  After : ", 0), 0u) << p.ScreenText();
    const long before_figure = std::stol(p.RowText(2).substr(10));
    EXPECT_EQ(std::stol(p.RowText(4).substr(10)), before_figure);
    EXPECT_LT(std::stol(p.RowText(3).substr(10)), before_figure);
}

// The same scene twice: the wall clock, from which the scene is seeded, frozen.
std::vector<std::string> FrozenScene() {
    return {std::string("LD_PRELOAD=") + E2E_FROZEN_CLOCK, "FROZEN_REALTIME=1767225600",
            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
}

// The 640x480 screen as a screenshot shows it.
std::vector<Rgb> ScreenOf(const Window& w, const Screenshot& shot) {
    std::vector<Rgb> screen;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) screen.push_back(w.Pixel(shot, x, y));
    return screen;
}

// Pixels of `shown` that differ from `wanted` by more than sixel's colour
// steps (percentages, so a channel of 85 comes back as 84); the first of
// them in `first`.
int Mismatches(const std::vector<Rgb>& shown, const std::vector<Rgb>& wanted, std::string& first) {
    int count = 0;
    auto near = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 3; };
    for (size_t i = 0; i < wanted.size(); ++i) {
        const Rgb a = shown[i], b = wanted[i];
        if (near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b)) continue;
        if (count++ > 0) continue;
        std::ostringstream text;
        text << "(" << i % 640 << "," << i / 640 << ") " << int(a.r) << "," << int(a.g) << ","
             << int(a.b) << " instead of " << int(b.r) << "," << int(b.g) << "," << int(b.b);
        first = text.str();
    }
    return count;
}

// Some point of a square that shows only in part: its colour fills no 41x41
// square around it. Searched on a coarse grid, avoiding the background.
std::optional<std::pair<int, int>> PartlyCoveredSquare(const Window& w, const Screenshot& shot) {
    const Rgb light_blue = w.Pixel(shot, 637, 477);
    std::map<uint32_t, ColorTable> tables;
    for (int y = 60; y < 460; y += 7)
        for (int x = 20; x < 620; x += 7) {
            const Rgb c = w.Pixel(shot, x, y);
            if (c == light_blue) continue;
            const uint32_t key = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            auto table = tables.find(key);
            if (table == tables.end()) table = tables.emplace(key, ColorTable(w, shot, c)).first;
            if (!table->second.FullSquareAround(x, y)) return std::pair{x, y};
        }
    return std::nullopt;
}

// The shell script xterm runs: the terminal's modes asked before and after
// the program (DECRQM for mouse tracking, SGR and pixel reports, sixel
// scrolling and the cursor; the device attributes' answer ends them), the
// program with no window system as a job of its own, brought back with fg
// after each stop once the test makes the file "go", its exit status, then
// the screen printed.
constexpr const char* kTerminalRun = R"(#!/bin/bash
modes() {
    stty raw -echo
    printf '\033[?1003$p\033[?1006$p\033[?1016$p\033[?80$p\033[?25$p\033[c'
    IFS= read -r -d c -t 10 reply
    stty "$saved"
    printf '%q\n' "$reply" > "$1"
}
out=$1; shift
set -m
saved=$(stty -g)
modes "$out/modes.before"
stty -g > "$out/stty.before"
env -u DISPLAY -u WAYLAND_DISPLAY "$@"
status=$?
while [ $status -eq 148 ]; do
    touch "$out/stopped"
    until [ -e "$out/go" ]; do sleep 0.05; done
    rm "$out/go" "$out/stopped"
    fg > /dev/null
    status=$?
done
echo $status > "$out/status.tmp"
stty -g > "$out/stty.after"
modes "$out/modes.after"
printf '\033[i'
mv "$out/status.tmp" "$out/status"
sleep 600
)";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// In xterm with sixel graphics and no window system: the first scene, the
// hover title, a click raising a square, Ctrl-Z and a continue, and a key
// ending it with the report on a terminal whose modes are as before; then the
// same scene in a window, pixel for pixel.
TEST(StackdemoTerminal, SixelSceneHoverClickReportAndTheWindowsPixels) {
    if (!OnPath("Xvfb") || !OnPath("xterm")) GTEST_SKIP() << "Xvfb or xterm is not installed";
    e2e::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string& display = server.display();

    // xterm as Debian builds it, as a VT340; its cells 8x17.
    const test_support::ScratchDirectory scratch;
    const std::string out = scratch.path().string();
    {
        std::ofstream script(out + "/run");
        script << kTerminalRun;
    }
    const std::string title = "stackdemo-sixel";
    const std::string printer = "XTerm*printerCommand: cat > " + out + "/screen";
    // The script runs "env", the frozen clock's variables, stackdemo.
    std::vector<std::string> args = {"xterm",
                                     "-ti",
                                     "vt340",
                                     "-geometry",
                                     "100x40+0+0",
                                     "-fa",
                                     "DejaVu Sans Mono",
                                     "-fs",
                                     "10",
                                     "-bw",
                                     "0",
                                     "-xrm",
                                     "XTerm*internalBorder: 0",
                                     "-xrm",
                                     printer,
                                     "-xrm",
                                     "XTerm*printAttributes: 0",
                                     "+sb",
                                     "-T",
                                     title,
                                     "-e",
                                     "bash",
                                     out + "/run",
                                     out,
                                     "env"};
    for (const std::string& v : FrozenScene()) args.push_back(v);
    args.push_back(e2e::BinaryPath("stackdemo"));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    struct Reap {
        pid_t pid = -1;
        ~Reap() {
            if (pid <= 0) return;
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } xterm;
    // On a busy machine xterm now and then fails to connect to a server just
    // started ("Can't open display"): it is started again, at most twice more.
    std::string id;
    for (int attempt = 0; attempt < 3 && id.empty(); ++attempt) {
        xterm.pid = fork();
        if (xterm.pid == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("TERM", "xterm", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (chdir(e2e::BinaryDirectory().c_str()) != 0) _exit(127);
            execvp("xterm", argv.data());
            _exit(127);
        }
        bool ended = false;
        Eventually(
            [&] {
                std::istringstream found(
                    OnDisplay(display, "xdotool search --onlyvisible --name '^" + title + "$'"));
                if (found >> id) return true;
                ended = waitpid(xterm.pid, nullptr, WNOHANG) == xterm.pid;
                return ended;
            },
            20s);
        if (ended) xterm.pid = -1;
    }
    ASSERT_FALSE(id.empty()) << "no xterm window";
    const auto g = ShellVariables(OnDisplay(display, "xdotool getwindowgeometry --shell " + id));
    ASSERT_GT(g.count("X"), 0u);
    const Window terminal(display, Placement{g.at("X"), g.at("Y"), 1, 1});
    auto move = [&](int x, int y) {
        OnDisplay(display, "xdotool mousemove --window " + id + " " + terminal.Where(x, y));
    };

    // The first scene: a title in the status bar, and the arrow where the
    // pointer moved (a move before the tracking is on is not reported).
    auto arrow_at = [&](const Screenshot& shot, int x, int y) {
        return terminal.Pixel(shot, x, y) == Rgb{0, 0, 0} &&
               terminal.Pixel(shot, x + 1, y + 2) == Rgb{255, 255, 255};
    };
    std::optional<Screenshot> first;
    ASSERT_TRUE(Eventually(
        [&] {
            move(600, 30);
            first = terminal.Shoot();
            return first && arrow_at(*first, 600, 30) && WhiteInBar(terminal, *first) > 20;
        },
        60s))
        << "no scene with the pointer at (600, 30)";
    const std::vector<Rgb> terminal_scene = ScreenOf(terminal, *first);

    // Hovering a partly covered square changes the title; a click raises it.
    const std::optional<std::pair<int, int>> square = PartlyCoveredSquare(terminal, *first);
    ASSERT_TRUE(square) << "no partly covered square";
    const auto [cx, cy] = *square;
    const Rgb color = terminal.Pixel(*first, cx, cy);
    move(cx, cy);
    auto bar_differs = [&](const Screenshot& shot) {
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 560; ++x)
                if (terminal.Pixel(shot, x, y) != terminal.Pixel(*first, x, y)) return true;
        return false;
    };
    EXPECT_TRUE(Eventually(
        [&] {
            std::optional<Screenshot> shot = terminal.Shoot();
            return shot && bar_differs(*shot) && WhiteInBar(terminal, *shot) > 20;
        },
        10s))
        << "the status bar does not show the hovered square's title";
    OnDisplay(display, "xdotool click 1");
    move(600, 30);  // keep the drawn pointer off the raised square
    // Raised, and settled: the arrow and the status bar's title back as at first.
    auto bar_as_first = [&](const Screenshot& shot) {
        for (int y = 0; y < 38; ++y)
            for (int x = 0; x < 640; ++x)
                if (terminal.Pixel(shot, x, y) != terminal.Pixel(*first, x, y)) return false;
        return true;
    };
    std::optional<Screenshot> raised;
    EXPECT_TRUE(Eventually(
        [&] {
            raised = terminal.Shoot();
            return raised && ColorTable(terminal, *raised, color).FullSquareAround(cx, cy) &&
                   bar_as_first(*raised);
        },
        10s))
        << "the clicked square is not on top, or the status bar not as at first";
    ASSERT_TRUE(raised);

    // Ctrl-Z gives the text screen back (blank: xterm's white, the cursor
    // shown) until the program continues, which draws the scene again whole.
    OnDisplay(display, "xdotool windowfocus --sync " + id);
    OnDisplay(display, "xdotool key ctrl+z");
    EXPECT_TRUE(Eventually(
        [&] {
            std::optional<Screenshot> shot = terminal.Shoot();
            return shot && terminal.Pixel(*shot, 320, 240) == Rgb{255, 255, 255} &&
                   terminal.Pixel(*shot, 600, 30) == Rgb{255, 255, 255};
        },
        10s))
        << "the scene stays after Ctrl-Z";
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(out + "/stopped"); }, 10s))
        << "the shell did not see the program stop";
    std::ofstream(out + "/go").close();  // fg
    const std::vector<Rgb> raised_scene = ScreenOf(terminal, *raised);
    int lost = -1;
    std::string where;
    EXPECT_TRUE(Eventually(
        [&] {
            std::optional<Screenshot> shot = terminal.Shoot();
            lost = shot ? Mismatches(ScreenOf(terminal, *shot), raised_scene, where) : -1;
            return lost == 0;
        },
        10s))
        << lost << " pixels differ from the scene before Ctrl-Z, first " << where;

    // A key ends it: the report on the text screen, the modes as before.
    OnDisplay(display, "xdotool key a");
    ASSERT_TRUE(Eventually([&] { return !ReadFile(out + "/status").empty(); }, 30s))
        << "stackdemo did not end";
    EXPECT_EQ(ReadFile(out + "/status"), "0\n");
    EXPECT_EQ(ReadFile(out + "/stty.after"), ReadFile(out + "/stty.before"));
    EXPECT_EQ(ReadFile(out + "/modes.after"), ReadFile(out + "/modes.before"));
    EXPECT_NE(ReadFile(out + "/modes.before"), "''\n") << "xterm did not answer";
    std::string screen;
    EXPECT_TRUE(Eventually(
        [&] {
            screen = ReadFile(out + "/screen");
            return screen.find("After :") != std::string::npos;
        },
        10s))
        << "no report on the printed screen: " << screen;
    EXPECT_EQ(screen.rfind("Memory report:\n  Before: ", 0), 0u) << screen;

    // The same scene in a window, the pointer at the same place: the same
    // pixels, but for sixel's colour steps.
    e2e::Options options{.path = e2e::BinaryPath("stackdemo"), .cwd = e2e::BinaryDirectory()};
    options.env = FrozenScene();
    options.env.insert(options.env.end(), {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                           "SDL_VIDEODRIVER=x11", "STACKDEMO_GRAPHICS="});
    e2e::PtyProcess p(options);
    std::string window_id;
    ASSERT_TRUE(Eventually(
        [&] {
            p.Pump();
            std::istringstream found(OnDisplay(
                display, "xdotool search --onlyvisible --pid " + std::to_string(p.pid())));
            return static_cast<bool>(found >> window_id);
        },
        20s))
        << "no window" << p.ScreenText();
    const auto wg =
        ShellVariables(OnDisplay(display, "xdotool getwindowgeometry --shell " + window_id));
    ASSERT_GT(wg.count("WIDTH"), 0u);
    const Window window(display, Placement{wg.at("X"), wg.at("Y"), wg.at("WIDTH") / 640.0,
                                           wg.at("HEIGHT") / 480.0});
    int mismatches = -1;
    EXPECT_TRUE(Eventually(
        [&] {
            OnDisplay(display,
                      "xdotool mousemove --window " + window_id + " " + window.Where(600, 30));
            std::optional<Screenshot> shot = window.Shoot();
            if (!shot) return false;
            mismatches = Mismatches(terminal_scene, ScreenOf(window, *shot), where);
            return mismatches == 0;
        },
        60s))
        << mismatches << " pixels of the terminal's first scene differ from the window's, first "
        << where;
    OnDisplay(display, "xdotool key --window " + window_id + " a");
    EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 0) << p.ScreenText();
}

// A signal that ends stackdemo while it draws in the terminal (one without a
// core dump, which under the sanitizers takes long): the graphics
// left (mouse tracking off, the cursor shown, the screen cleared) and the
// terminal's modes given back before the signal's own end. The terminal is
// the harness's, as one that shows sixel in 8x17 cells.
TEST(StackdemoTerminal, EndingSignalGivesTheTextScreenAndModesBack) {
    for (int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal));
        e2e::PtyProcess p(
            e2e::StackdemoInSixelTerminal(e2e::BinaryPath("stackdemo"), "\x1b[?63;1;2;4;6;9c"));
        ASSERT_TRUE(p.WaitUntil(
            [&] {
                const size_t tracking = p.Output().find("\x1b[?1003h");
                return tracking != std::string::npos &&
                       p.Output().find("\x1bP", tracking) != std::string::npos;
            },
            e2e::kDefaultWait))
            << "no graphics: " << p.ScreenText();
        p.Signal(signal);
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), -signal);
        const std::string after = p.Output().substr(p.Output().rfind("\x1b\\"));
        EXPECT_NE(after.find("\x1b[?1006l\x1b[?1003l"), std::string::npos) << "tracking left on";
        EXPECT_NE(after.find("\x1b[2J\x1b[?25h"), std::string::npos) << "no clean screen";
        termios modes{};
        ASSERT_EQ(tcgetattr(p.master_fd(), &modes), 0);
        EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
    }
}

// No window and a terminal that draws no images (the harness's libvterm):
// the graphics' own error on the screen, then the reason below it.
TEST(StackdemoNoWindow, SaysWhyBelowTheGraphicsError) {
    struct Case {
        const char* display;
        const char* reason;
    } const cases[] = {
        {"", "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {":4093", "x11 not available"},  // no server there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        e2e::PtyProcess p({.path = e2e::BinaryPath("stackdemo"),
                           .cwd = e2e::BinaryDirectory(),
                           .env = {std::string("DISPLAY=") + c.display,
                                   "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                                   "STACKDEMO_GRAPHICS="}});
        EXPECT_EQ(p.WaitExit(e2e::kDefaultWait), 1);
        EXPECT_EQ(p.RowText(1), "BGI Error: Graphics not initialized (use InitGraph)");
        EXPECT_EQ(p.RowText(2).rfind("stackdemo: no graphics could open (window: ", 0), 0u)
            << p.ScreenText();
        EXPECT_NE(
            p.Output().find(std::string("stackdemo: no graphics could open (window: ") + c.reason +
                            "; terminal: the terminal shows no sixel images): they need "
                            "a running X11 or Wayland display, named by DISPLAY or "
                            "WAYLAND_DISPLAY, or a terminal that shows sixel images, for "
                            "example xterm -ti vt340\r\n"),
            std::string::npos)
            << p.Output();
    }
}

}  // namespace
