// Measures the pointer loop at rest in the real window: how often it passes,
// the CPU it takes and the frames handed to the window a second. Not a test;
// run it by hand, with a display (Xvfb will do):
//   graphics_idle_probe [seconds]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/bgi.h"
#include "platform/core/system_clock.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/sdl/sdl_display.h"

namespace {

// The window, counting the frames it is handed.
class CountingDisplay : public platform::Display {
public:
    bool Open(platform::Clock& clock) override { return window_->Open(clock); }
    void Close() override { window_->Close(); }
    void Present(const platform::Frame& frame) override {
        ++frames_;
        window_->Present(frame);
    }
    platform::PointerReading ReadPointer() override { return window_->ReadPointer(); }
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override {
        window_->PollInput(keys, wait);
    }
    int64_t frames() const { return frames_; }

private:
    std::unique_ptr<platform::Display> window_ = graphics::MakeSdlDisplay();
    int64_t frames_ = 0;
};

CountingDisplay g_window;
double g_seconds = 10;

double CpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Probe() {
    int driver = bgi::kVga, mode = bgi::kVgaHi;
    bgi::initgraph(driver, mode, "");
    if (bgi::graphresult() != bgi::kOk) {
        std::printf("initgraph failed: %d\n", driver);
        return;
    }
    bgi::setfillstyle(bgi::kSolidFill, 9);
    bgi::bar(0, 38, bgi::getmaxx(), bgi::getmaxy());
    mouse::show();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = CpuSeconds();
    const int64_t frames_start = g_window.frames();
    long passes = 0;
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           g_seconds) {
        mouse::read(x, y, buttons);
        if (keyboard::keypressed()) keyboard::readkey();
        ++passes;
    }
    std::printf("passes/s %.0f, CPU %.1f%%, frames handed/s %.2f\n", passes / g_seconds,
                100 * (CpuSeconds() - cpu_start) / g_seconds,
                static_cast<double>(g_window.frames() - frames_start) / g_seconds);
    bgi::closegraph();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_seconds = std::atof(argv[1]);
    if (chdir(DOSPROGS_BIN_DIR) != 0) return 1;  // the driver file is there
    platform::ScriptedBackend backend;           // keys come from the window only
    platform::SystemClock clock;                 // real time, as the window waits it
    platform::RunProgram(platform::Devices{backend, backend, clock, &g_window}, Probe);
    return 0;
}
