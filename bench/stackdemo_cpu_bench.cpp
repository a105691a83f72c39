// stackdemo's CPU share in a real window: the program and the X server (an
// Xvfb of the benchmark's own) together, from their times in /proc, with the
// pointer resting over the scene and with it moving continuously over it (put
// at a new place 125 times a second, as a mouse reports, on a path that crosses
// many squares). The two alternate, `--runs` times each for `--seconds`.
//
//   stackdemo_cpu_bench [--binary PATH] [--runs N] [--seconds S]
//
// PATH is a stackdemo binary with EGAVGA.BGI and LITT.CHR beside it (default:
// this build's). Needs Xvfb and xdotool (tools/install-deps test).
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pointer_bench.h"
#include "bench/whole_run.h"
#include "tests/e2e/pty_harness.h"
#include "tests/e2e/xvfb.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

using bench::kMoveInterval;

std::map<std::string, int> ShellVariables(const std::string& text) {
    std::map<std::string, int> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return values;
}

struct Share {
    double program, server;  // % of one core
};

struct Summary {
    double median, min, max;
};

Summary Summarize(const std::vector<double>& v) {
    const auto [min, max] = std::minmax_element(v.begin(), v.end());
    return {bench::Median(v), *min, *max};
}

void Print(const char* what, const std::vector<Share>& shares) {
    std::vector<double> program, server, total;
    for (const Share& s : shares) {
        program.push_back(s.program);
        server.push_back(s.server);
        total.push_back(s.program + s.server);
    }
    auto show = [](const Summary& s) {
        std::printf("%5.1f [%4.1f-%4.1f]", s.median, s.min, s.max);
    };
    std::printf("  %-16s", what);
    show(Summarize(program));
    std::printf("  +");
    show(Summarize(server));
    std::printf("  =");
    show(Summarize(total));
    std::printf("\n");
}

class Bench {
public:
    Bench(Display* x, pid_t program, pid_t server, int origin_x, int origin_y, int scale)
        : x_(x), program_(program), server_(server), ox_(origin_x), oy_(origin_y), scale_(scale) {}

    // The pointer to the screen pixel (x, y) of the 640x480 screen.
    void MoveTo(double x, double y) {
        XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0,
                     ox_ + static_cast<int>(x * scale_), oy_ + static_cast<int>(y * scale_));
        XFlush(x_);
    }

    // The share over `seconds`; `step` (may be empty) is called every move interval.
    Share Measure(double seconds, void (Bench::*step)(double)) {
        const auto start = SteadyClock::now();
        const double program = bench::CpuSeconds(program_), server = bench::CpuSeconds(server_);
        auto next = start;
        for (;;) {
            const double t = std::chrono::duration<double>(SteadyClock::now() - start).count();
            if (t >= seconds) break;
            if (step != nullptr) (this->*step)(t);
            next += kMoveInterval;
            std::this_thread::sleep_until(next);
        }
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        return {100 * (bench::CpuSeconds(program_) - program) / elapsed,
                100 * (bench::CpuSeconds(server_) - server) / elapsed};
    }

    // A path over the scene below the status bar, round in a few seconds.
    void Wander(double t) {
        const bench::ScreenPoint at = bench::Wander(t);
        MoveTo(at.x, at.y);
    }

private:
    Display* x_;
    pid_t program_, server_;
    int ox_, oy_, scale_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::optional<bench::PointerBenchOptions> options = bench::ParseOptions(argc, argv);
    if (!options) return 2;
    const auto& [binary, runs, seconds] = *options;
    if (!e2e::OnPath("Xvfb") || !e2e::OnPath("xdotool")) {
        std::fprintf(stderr, "needs Xvfb and xdotool (tools/install-deps test)\n");
        return 1;
    }
    e2e::Xvfb server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string& display = server.display();
    e2e::PtyProcess p(
        {.path = binary,
         .cwd = std::filesystem::path(binary).parent_path().string(),
         .env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"}});
    std::string id;
    for (auto end = SteadyClock::now() + 20s; id.empty() && SteadyClock::now() < end;) {
        p.Pump(100ms);
        id = e2e::WindowOf(display, p.pid());
    }
    if (id.empty()) {
        std::fprintf(stderr, "no window: %s\n", p.ScreenText().c_str());
        return 1;
    }
    auto geometry =
        ShellVariables(e2e::OnDisplay(display, "xdotool getwindowgeometry --shell " + id));
    const int width = std::max(geometry["WIDTH"], 640), height = std::max(geometry["HEIGHT"], 480);
    const int scale = std::max(1, std::min(width / 640, height / 480));
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", display.c_str());
        return 1;
    }
    Bench bench(x, p.pid(), server.pid(), geometry["X"] + (width - 640 * scale) / 2,
                geometry["Y"] + (height - 480 * scale) / 2, scale);
    std::fprintf(stderr, "stackdemo %d, Xvfb %d on %s\n", static_cast<int>(p.pid()),
                 static_cast<int>(server.pid()), display.c_str());
    bench.MoveTo(320, 259);
    std::this_thread::sleep_for(5s);  // the scene is built, the first title shown

    std::vector<Share> rest, moving;
    for (int run = 0; run < runs; ++run) {
        bench.MoveTo(320, 259);
        std::this_thread::sleep_for(500ms);
        rest.push_back(bench.Measure(seconds, nullptr));
        moving.push_back(bench.Measure(seconds, &Bench::Wander));
        p.Pump();
    }
    std::printf(
        "stackdemo in a %dx%d window (scale %d), %% of one core, median [min-max] of %d "
        "runs of %.1f s:\n",
        width, height, scale, runs, seconds);
    std::printf("  %-16s%-19s  %-20s  %s\n", "", "program", " X server", " together");
    Print("pointer at rest", rest);
    Print("pointer moving", moving);

    e2e::OnDisplay(display, "xdotool key --window " + id + " a");
    const int code = p.WaitExit(e2e::kDefaultWait);
    XCloseDisplay(x);
    if (code != 0) {
        std::fprintf(stderr, "stackdemo ended with %d: %s\n", code, p.ScreenText().c_str());
        return 1;
    }
    return 0;
}
