// Wake-ups at rest: each program at each kind of wait for input, after a second
// with nothing typed, and the context switches of all its threads (voluntary
// and involuntary, from /proc) over the next `--seconds`. The console programs
// run in an 80x25 pseudo-terminal; stackdemo in its window on an Xvfb of the
// benchmark's own, the pointer still over the scene.
//
//   idle_bench [--bin DIR] [--seconds S]
//
// DIR holds the programs (and the graphics run-time files beside stackdemo);
// default: this build's. Without Xvfb and xdotool stackdemo is left out.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"

namespace {

using namespace std::chrono_literals;

// The context switches of every thread of the process so far.
long Switches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    closedir(dir);
    return total;
}

struct Wait {
    const char* name;
    const char* program;
    const char* typed;  // once the first prompt shows
    const char* shown;  // at the wait
};

constexpr Wait kWaits[] = {
    {"talumo, its prompt", "talumo", "", "Podaj podstawe potegi  :"},
    {"talumo, a key after the listing", "talumo", "2\r10\r", "Ilosc cyfr w wyniku : 4"},
    {"kevrid, its prompt", "kevrid", "", "Podaj argument :"},
    {"kevrid, a key after the listing", "kevrid", "5\r", "Ilosc cyfr w wyniku : 3"},
    {"vortell, its entry", "vortell", "", "Podaj haslo:"},
};

// Wake-ups a second over `seconds`, after a second of rest.
double Measure(pid_t pid, double seconds) {
    std::this_thread::sleep_for(1s);
    const long before = Switches(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return static_cast<double>(Switches(pid) - before) / seconds;
}

void Report(const char* name, double per_second) {
    std::printf("  %-34s %8.1f\n", name, per_second);
    std::fflush(stdout);
}

void MeasureConsole(const std::string& bin, double seconds) {
    for (const Wait& w : kWaits) {
        e2e::PtyProcess p({.path = bin + "/" + w.program,
                           .cwd = std::filesystem::temp_directory_path().string(),
                           .env = {"SDL_AUDIODRIVER=dummy"}});
        if (!p.WaitForText("Podaj", e2e::kDefaultWait)) {
            std::fprintf(stderr, "%s: no prompt\n%s", w.program, p.ScreenText().c_str());
            continue;
        }
        p.Send(w.typed);
        if (!p.WaitForText(w.shown, e2e::kDefaultWait) || !p.WaitUntilAsleep(e2e::kDefaultWait)) {
            std::fprintf(stderr, "%s: not at its wait\n%s", w.name, p.ScreenText().c_str());
            continue;
        }
        Report(w.name, Measure(p.pid(), seconds));
    }
}

void MeasureWindow(const std::string& bin, double seconds) {
    if (!e2e::OnPath("Xvfb") || !e2e::OnPath("xdotool")) {
        std::fprintf(stderr, "stackdemo left out: needs Xvfb and xdotool\n");
        return;
    }
    e2e::Xvfb server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return;
    }
    const std::string& display = server.display();
    e2e::PtyProcess p(
        {.path = bin + "/stackdemo",
         .cwd = bin,
         .env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    std::string id;
    if (!p.WaitUntil([&] { return !(id = e2e::WindowOf(display, p.pid())).empty(); }, 20s)) {
        std::fprintf(stderr, "stackdemo: no window\n%s", p.ScreenText().c_str());
        return;
    }
    e2e::OnDisplay(display, "xdotool mousemove --window " + id + " 320 259");
    // Until the scene is built and its first title shown, as stackdemo_cpu_bench.
    std::this_thread::sleep_for(5s);
    Report("stackdemo, its window at rest", Measure(p.pid(), seconds));
    e2e::OnDisplay(display, "xdotool key --window " + id + " a");
    p.WaitExit(e2e::kDefaultWait);
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = e2e::BinaryDirectory();
    double seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--bin") {
            bin = argv[i + 1];
        } else if (option == "--seconds") {
            seconds = std::max(1.0, std::atof(argv[i + 1]));
        } else {
            std::fprintf(stderr, "usage: %s [--bin DIR] [--seconds S]\n", argv[0]);
            return 2;
        }
    }
    std::printf("wake-ups a second (context switches) over %.0f s after a second at rest, %s:\n",
                seconds, bin.c_str());
    MeasureConsole(bin, seconds);
    MeasureWindow(bin, seconds);
    return 0;
}
