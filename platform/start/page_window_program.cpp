// The start-up of a graphics program in the web page (the web build of
// window_program.cpp): the page's start-up with its canvas as the display.
#include "platform/start/terminal_program.h"
#include "platform/start/terminal_run.h"
#include "platform/web/canvas_display.h"
#include "platform/web/page_io.h"

namespace platform {
namespace {

int RunWithCanvas(Devices devices, std::function<void()> program) {
    web::CanvasDisplay canvas(dynamic_cast<web::PageConsole&>(devices.console).page());
    devices.display = &canvas;
    return RunProgram(devices, std::move(program));
}

}  // namespace

int RunInTerminalWithWindow(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), RunWithCanvas);
}

}  // namespace platform
