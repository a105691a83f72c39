// The README's screenshots, one PNG per program: each console program in an
// 80x25 xterm and stackdemo's window, all on a private Xvfb, driven with
// xdotool and read back with xwd (the window test's tools).
//
//   screenshots DIR       writes DIR/talumo.png, kevrid.png, vortell.png, stackdemo.png
//
// Needs xterm, the DejaVu fonts and libpng besides the window test's tools
// (tools/install-deps screenshots). Run by hand, through the build's
// update_screenshots target.
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"
#include "tests/support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

bool WritePng(const e2e::Screenshot& shot, const std::string& path) {
    static_assert(sizeof(e2e::Rgb) == 3);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shot.width);
    image.height = static_cast<png_uint_32>(shot.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, shot.pixels.data(), 0, nullptr) != 0;
}

// The first window that xdotool finds for the search, waiting for it.
std::string FindWindow(const std::string& display, const std::string& search) {
    for (int tries = 0; tries < 100; ++tries) {
        std::istringstream found(e2e::OnDisplay(display, "xdotool search " + search));
        std::string id;
        if (found >> id) return id;
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

bool Shoot(const std::string& display, const std::string& window, const std::string& path) {
    auto shot = e2e::ParseXwd(e2e::OnDisplay(display, "xwd -silent -id " + window));
    if (!shot) return false;
    static_assert(sizeof(e2e::Rgb) == 3);
    return WritePng(*shot, path);
}

struct Console {
    const char* program;
    std::vector<std::string> typed;  // xdotool type arguments, one after the other
};

// A console program in an 80x25 xterm, its screen taken once the typing is done.
bool ShootConsole(const std::string& display, const Console& c, const std::string& dir) {
    const test_support::ScratchDirectory scratch;
    const std::string title = std::string("shot-") + c.program;
    const pid_t xterm = fork();
    if (xterm == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (chdir(scratch.path().c_str()) != 0) _exit(127);
        const std::string binary = e2e::BinaryPath(c.program);
        execlp("xterm", "xterm", "-hold", "-geometry", "80x25", "-fa", "DejaVu Sans Mono", "-fs",
               "10", "-bg", "black", "-fg", "gray80", "-bw", "0", "-b", "4", "+sb", "-T",
               title.c_str(), "-e", binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    bool ok = false;
    const std::string window = FindWindow(display, "--onlyvisible --name '^" + title + "$'");
    if (!window.empty()) {
        std::this_thread::sleep_for(1s);
        // Typed through XTEST into the focused window: xterm ignores sent events.
        e2e::OnDisplay(display, "xdotool windowfocus --sync " + window);
        for (const std::string& text : c.typed) {
            e2e::OnDisplay(display, "xdotool type --delay 30 '" + text + "'");
            e2e::OnDisplay(display, "xdotool key Return");
            std::this_thread::sleep_for(500ms);
        }
        std::this_thread::sleep_for(1500ms);
        ok = Shoot(display, window, dir + "/" + c.program + ".png");
    }
    kill(xterm, SIGTERM);
    waitpid(xterm, nullptr, 0);
    return ok;
}

// stackdemo's window once the squares are built, the pointer over one of them.
bool ShootStackdemo(const std::string& display, const std::string& dir) {
    e2e::PtyProcess p({.path = e2e::BinaryPath("stackdemo"),
                       .cwd = DOSPROGS_BIN_DIR,  // the driver and font files are there
                       .env = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               "WAYLAND_DISPLAY="}});
    const std::string window =
        FindWindow(display, "--onlyvisible --pid " + std::to_string(p.pid()));
    if (window.empty()) return false;
    p.Pump(8s);  // building the stack
    e2e::OnDisplay(display, "xdotool mousemove --window " + window + " 330 250");
    p.Pump(1s);
    const bool ok = Shoot(display, window, dir + "/stackdemo.png");
    e2e::OnDisplay(display, "xdotool key --window " + window + " space");
    p.WaitExit(e2e::kDefaultWait);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshots DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    e2e::Xvfb server;
    if (server.display().empty()) {
        std::fprintf(stderr, "screenshots: Xvfb did not start\n");
        return 1;
    }
    const Console consoles[] = {
        {"talumo", {"2", "1000"}},
        {"kevrid", {"100"}},
        {"vortell", {"Haslo123"}},
    };
    int failed = 0;
    for (const Console& c : consoles) {
        const bool ok = ShootConsole(server.display(), c, dir);
        std::printf("%s %s/%s.png\n", ok ? "wrote" : "FAILED", dir.c_str(), c.program);
        failed += !ok;
    }
    const bool ok = ShootStackdemo(server.display(), dir);
    std::printf("%s %s/stackdemo.png\n", ok ? "wrote" : "FAILED", dir.c_str());
    failed += !ok;
    return failed == 0 ? 0 : 1;
}
