// The start-up of a graphics program in its terminal: the console program's
// (terminal_program.cpp) with its graphics display, the SDL window or the
// terminal's own sixel images, in a library of its own, so that only a
// graphics program links the window and the graphics.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics/display.h"
#include "platform/sdl/sdl_display.h"
#include "platform/start/terminal_program.h"
#include "platform/start/terminal_run.h"
#include "platform/term/sixel_display.h"
#include "platform/term/tty_backend.h"

namespace platform {
namespace {

// Below the screen, which shows the graphics' own error: why there were no graphics.
void ReportNoGraphics(const std::string& failure) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, failure.c_str());
}

// The graphics where they can be shown: a window where a window system is
// reachable, else the terminal's own sixel images; STACKDEMO_GRAPHICS=window
// or =terminal asks for the one.
class WindowOrTerminal : public Display {
public:
    explicit WindowOrTerminal(term::GraphicsTerminal* terminal)
        : window_(graphics::MakeSdlDisplay()),
          terminal_(terminal ? term::MakeSixelDisplay(*terminal) : nullptr) {}

    bool Open(Clock& clock) override {
        if (open_ != nullptr) return true;
        const char* asked = std::getenv("STACKDEMO_GRAPHICS");
        const bool only_terminal = asked != nullptr && std::strcmp(asked, "terminal") == 0;
        const bool only_window = asked != nullptr && std::strcmp(asked, "window") == 0;
        const bool try_terminal = terminal_ != nullptr && !only_window;
        failure_.clear();
        if (!only_terminal && window_->Open(clock)) open_ = window_.get();
        if (open_ == nullptr && try_terminal && terminal_->Open(clock)) open_ = terminal_.get();
        if (open_ != nullptr) return true;
        failure_ = "no graphics could open (";
        if (!only_terminal) failure_ += "window: " + window_->OpenFailure();
        if (!only_terminal && try_terminal) failure_ += "; ";
        if (try_terminal) failure_ += "terminal: " + terminal_->OpenFailure();
        failure_ +=
            "): they need a running X11 or Wayland display, named by DISPLAY or "
            "WAYLAND_DISPLAY, or a terminal that shows sixel images, for example xterm -ti vt340";
        return false;
    }
    std::string OpenFailure() const override { return failure_; }
    void Close() override {
        if (open_ != nullptr) open_->Close();
        open_ = nullptr;
    }
    void Present(const Frame& frame) override {
        if (open_ != nullptr) open_->Present(frame);
    }
    PointerReading ReadPointer() override {
        return open_ != nullptr ? open_->ReadPointer() : PointerReading{};
    }
    // The window's waits end on the console's signals; the terminal's own
    // waits are the console's.
    void WakeOn(int fd, void (*take)()) override { window_->WakeOn(fd, take); }
    void TextDrawn(std::string_view text) override {
        if (open_ != nullptr) open_->TextDrawn(text);
    }
    void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) override {
        if (open_ != nullptr) open_->PollInput(keys, wait);
    }

private:
    std::unique_ptr<Display> window_, terminal_;
    Display* open_ = nullptr;
    std::string failure_;
};

// Opened by initgraph; closed, like the audio device, before the terminal is restored.
int RunWithGraphics(Devices devices, std::function<void()> program) {
    WindowOrTerminal graphics(dynamic_cast<term::GraphicsTerminal*>(&devices.console));
    graphics.WakeOn(term::TtyBackend::WakeDescriptor(), term::TtyBackend::TakeWakeUps);
    devices.display = &graphics;
    const int code = RunProgram(devices, std::move(program));
    if (!graphics.OpenFailure().empty()) ReportNoGraphics(graphics.OpenFailure());
    return code;
}

}  // namespace

int RunInTerminalWithWindow(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), RunWithGraphics);
}

}  // namespace platform
