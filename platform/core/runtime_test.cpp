/*
 * Checks what a run leaves behind: its exit code, the runtime error line, the screen, the tones
 * and the time of day. A test passes a short program to RunScripted with a ScriptedBackend, then
 * reads what the backend recorded. Values that exist only during the run are copied out through
 * captured variables.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/console.h"
#include "platform/core/run_state.h"
#include "platform/daytime.h"
#include "platform/keyboard.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/speaker.h"
#include "tests/support/scripted_run.h"

namespace {

using platform::ScriptedBackend;
using platform::testing::RunScripted;

TEST(Runtime, ExitCodes) {
    ScriptedBackend backend;
    EXPECT_EQ(RunScripted(backend, [] {}), 0);
    EXPECT_EQ(RunScripted(backend, [] { runtime::halt(7); }), 7);
    // With no key in the script, a read ends the run with its own code instead of waiting for
    // ever.
    EXPECT_EQ(RunScripted(backend, [] { keyboard::readkey(); }), platform::kScriptExhausted);
    EXPECT_EQ(RunScripted(backend, [] { platform::EndScriptedRun(); }), platform::kScriptExhausted);
    EXPECT_EQ(backend.standard_output(), "");  // halt writes nothing
}

TEST(Runtime, ErrorReportLine) {
    ScriptedBackend backend;
    int code = RunScripted(backend, [] {
        console::write_line("before");
        runtime::runtime_error(200);
    });
    EXPECT_EQ(code, 200);
    const std::string& out = backend.standard_output();
    EXPECT_TRUE(
        std::regex_match(out, std::regex("Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << out;
    // The screen was presented first; the report follows it where the cursor stood.
    EXPECT_EQ(backend.screen().RowText(1), "before");
    // The row holds no line end, so the report's closing CR and LF are cut off before comparing.
    EXPECT_EQ(backend.screen().RowText(2), out.substr(0, out.size() - 2));

    // A terminal knows no window: the report goes below it as on the whole screen.
    ScriptedBackend windowed;
    RunScripted(windowed, [] {
        console::window(11, 24, 20, 25);
        console::write_text("x");
        runtime::runtime_error(106);
    });
    // The window starts at column 11, hence ten blanks and then the x. It is ten columns wide, yet
    // the report runs on past its right edge.
    EXPECT_TRUE(
        windowed.screen().RowText(24).starts_with(std::string(10, ' ') + "xRuntime error 106 at "))
        << windowed.screen().RowText(24);

    ScriptedBackend small;
    RunScripted(small, [] { runtime::runtime_error(5); });
    EXPECT_TRUE(small.standard_output().starts_with("Runtime error 005 at "));
}

// The address is where the program called from: the same call site gives the same text.
TEST(Runtime, ErrorAddressIsTheCallSite) {
    auto report = [](void (*body)()) {
        ScriptedBackend backend;
        RunScripted(backend, body);
        return backend.standard_output();
    };
    // Both reports go through this one lambda, so they share a single call of runtime_error
    // although the bodies passed to report differ.
    static auto fail = [] { runtime::runtime_error(106); };
    std::string a = report([] { fail(); });
    std::string b = report([] { fail(); });
    std::string c = report([] { console::read_whole_number(); });
    EXPECT_EQ(a, b);
    // The first 30 characters end with the address: 14 for the opening words, 3 for the code, 4
    // for " at " and 9 for the two groups with their colon.
    EXPECT_NE(a.substr(0, 30), c.substr(0, 30));
}

TEST(Runtime, EachRunHasAFreshConsole) {
    ScriptedBackend backend;
    RunScripted(backend, [] {
        console::window(10, 10, 20, 20);
        console::write_text("first");
    });
    int x = 0, y = 0;
    RunScripted(backend, [&] {
        console::write_text("second");
        x = console::wherex();
        y = console::wherey();
    });
    EXPECT_EQ(backend.screen().RowText(1), "second");
    EXPECT_EQ(backend.screen().RowText(10), "");
    // Six letters from column 1 leave the cursor in column 7; the first run's window would have
    // put it elsewhere.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 1);
    // After the run the idle devices are current again.
    EXPECT_NE(&platform::RunDevices().console, &backend);
}

TEST(Runtime, RunDevicesDuringARun) {
    ScriptedBackend backend;
    platform::ConsoleIo* seen = nullptr;
    RunScripted(backend, [&] { seen = &platform::RunDevices().console; });
    EXPECT_EQ(seen, &backend);
}

TEST(Speaker, TonesAtVirtualTime) {
    ScriptedBackend backend;
    RunScripted(backend, [] {
        console::write_text("x");
        speaker::sound(250);
        speaker::delay(10);
        speaker::nosound();
        speaker::sound(18);  // too low: ignored
        speaker::delay(5);
        speaker::sound(19);
    });
    using Tone = ScriptedBackend::ToneEvent;
    // Pairs of pitch and virtual milliseconds: the refused 18 leaves no event, but the 5 ms after
    // it still count, so 19 comes at 10 + 5.
    EXPECT_EQ(backend.tones(), (std::vector<Tone>{{250, 0}, {0, 10}, {19, 15}}));
    EXPECT_EQ(backend.now_ms(), 15);
    EXPECT_EQ(backend.screen().RowText(1), "x");
}

TEST(Daytime, ComesFromTheBackend) {
    ScriptedBackend backend;
    backend.SetTime({13, 45, 7, 99});
    daytime::TimeOfDay t;
    RunScripted(backend, [&] { t = daytime::now(); });
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 45);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.hundredths, 99);
    daytime::TimeOfDay system = daytime::FromSystemClock();
    EXPECT_LT(system.hour, 24);
    EXPECT_LT(system.hundredths, 100);
}

}  // namespace
