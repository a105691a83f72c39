// The start-up of a program in the web page (the web build of
// terminal_program.h): the page's terminal widget as console and keyboard, its
// audio as speaker, its clock; for a graphics program also its canvas. The
// page is told of each file the program finished, and the exit code when the
// program ends.
#include <memory>
#include <string_view>

#include "platform/core/backend.h"
#include "platform/start/terminal_program.h"
#include "platform/web/canvas_display.h"
#include "platform/web/page.h"
#include "platform/web/page_io.h"

namespace platform {
namespace {

class PageFiles final : public FileWatcher {
public:
    void Finished(std::string_view name) override {
        web_file_finished(name.data(), static_cast<int>(name.size()));
    }
};

int Run(std::function<void()> program, bool with_canvas) {
    int code = 0;
    {
        web::Page page;
        web::PageConsole console(page);
        web::PageSpeaker speaker;
        PageFiles files;
        platform::Clock& clock = page.clock();  // refreshed at the page's turns
        std::unique_ptr<Display> canvas =
            with_canvas ? std::make_unique<web::CanvasDisplay>(page) : nullptr;
        code =
            RunProgram(Devices{console, speaker, clock, canvas.get(), &files}, std::move(program));
    }
    web_program_ended(code);
    return code;
}

}  // namespace

int RunInTerminal(std::function<void()> program) { return Run(std::move(program), false); }

int RunInTerminalWithWindow(std::function<void()> program) { return Run(std::move(program), true); }

}  // namespace platform
