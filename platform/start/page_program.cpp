// The start-up of a program in the web page (the web build of
// terminal_program.h and terminal_run.h): the page's terminal widget as
// console and keyboard, its audio as speaker, its clock. The page is told of
// each file the program finished, and the exit code when the program ends. A
// graphics program's start-up adds the canvas (page_window_program.cpp).
#include <string_view>

#include "platform/core/backend.h"
#include "platform/start/terminal_program.h"
#include "platform/start/terminal_run.h"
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

}  // namespace

int RunInTerminalWith(std::function<void()> program, RunOnDevices run) {
    int code = 0;
    {
        web::Page page;
        web::PageConsole console(page);
        web::PageSpeaker speaker;
        PageFiles files;
        platform::Clock& clock = page.clock();  // refreshed at the page's turns
        code = run(Devices{console, speaker, clock, nullptr, &files}, std::move(program));
    }
    web_program_ended(code);
    return code;
}

int RunInTerminal(std::function<void()> program) {
    return RunInTerminalWith(std::move(program), RunOnConsole);
}

}  // namespace platform
