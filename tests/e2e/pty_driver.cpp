// pty_driver: a program in an 80x25 pseudo-terminal (the harness's), answered
// step by step as its screen asks, for tests outside this build (the web
// page's) that compare with the native programs.
//
//   pty_driver [--cwd DIR] [--timeout SECONDS] PROGRAM STEP...
//     --row N TEXT   waits until row N holds TEXT
//     --file NAME    waits until NAME is in the working directory
//     --send BYTES   types BYTES
//
// After the steps it waits for the program's end and prints "exit CODE"
// (-N: signal N ended it), with status 0. A wait that times out (SECONDS
// each, 120 unless told), or a program that ends before its step, is told
// on standard error with the screen, with status 2; a usage error, status 64.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_harness.h"

namespace {

struct Step {
    enum Kind { row, file, send } kind;
    int row_number = 0;
    std::string text;  // the row's text, the file's name, or the bytes
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "pty_driver: %s\nusage: pty_driver [--cwd DIR] [--timeout SECONDS] PROGRAM "
                 "[--row N TEXT | --file NAME | --send BYTES]...\n",
                 why);
    std::exit(64);
}

[[noreturn]] void Fail(const std::string& what, const e2e::PtyProcess& p) {
    std::fprintf(stderr, "pty_driver: %s\n%s", what.c_str(), p.ScreenText().c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    e2e::Options options;
    std::chrono::milliseconds timeout{120000};
    size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); i += 2) {
        if (i + 1 >= args.size()) Usage("an option without its value");
        if (args[i] == "--cwd") {
            options.cwd = args[i + 1];
        } else if (args[i] == "--timeout") {
            timeout = std::chrono::milliseconds{std::atol(std::string(args[i + 1]).c_str()) * 1000};
        } else {
            Usage("an unknown option");
        }
    }
    if (i >= args.size()) Usage("no program");
    options.path = args[i++];
    std::vector<Step> steps;
    while (i < args.size()) {
        const std::string_view kind = args[i];
        const size_t values = kind == "--row" ? 2 : 1;
        if (i + values >= args.size()) Usage("a step without its value");
        if (kind == "--row") {
            steps.push_back(
                {Step::row, std::atoi(std::string(args[i + 1]).c_str()), std::string(args[i + 2])});
        } else if (kind == "--file") {
            steps.push_back({Step::file, 0, std::string(args[i + 1])});
        } else if (kind == "--send") {
            steps.push_back({Step::send, 0, std::string(args[i + 1])});
        } else {
            Usage("an unknown step");
        }
        i += values + 1;
    }

    e2e::PtyProcess p(options);
    const std::filesystem::path dir = options.cwd.empty() ? "." : options.cwd;
    const std::string seconds = std::to_string(timeout.count() / 1000) + " s";
    for (const Step& step : steps) {
        switch (step.kind) {
            case Step::row:
                if (!p.WaitUntil(
                        [&] {
                            return p.RowText(step.row_number).find(step.text) != std::string::npos;
                        },
                        timeout))
                    Fail("no row " + std::to_string(step.row_number) + " holding \"" + step.text +
                             "\" within " + seconds,
                         p);
                break;
            case Step::file:
                if (!p.WaitUntil([&] { return std::filesystem::exists(dir / step.text); }, timeout))
                    Fail("no " + step.text + " within " + seconds, p);
                break;
            case Step::send:
                if (p.exited()) Fail("the program ended before its keys", p);
                p.Send(step.text);
                break;
        }
    }
    const int code = p.WaitExit(timeout);
    if (code == e2e::kStillRunning) Fail("the program still running after " + seconds, p);
    std::printf("exit %d\n", code);
    return 0;
}
