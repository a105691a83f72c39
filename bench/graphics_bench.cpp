// The graphics platform: one status-bar repaint (the bar cleared and the
// longest title drawn) in the stroked font at size 7 and in the 8x8 font.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/bgi.h"
#include "platform/runtime.h"
#include "platform/scripted_backend.h"
#include "platform/scripted_display.h"

namespace {

benchmark::State* g_state;
int g_font;
int g_size;

void StatusBarRepaint(benchmark::State& state, int font, int size) {
    g_state = &state;
    g_font = font;
    g_size = size;
    platform::ScriptedBackend backend;
    platform::ScriptedDisplay display;
    backend.SetDisplay(&display);
    if (chdir(DOSPROGS_BIN_DIR) != 0) {
        state.SkipWithError("no bin directory");
        return;
    }
    platform::RunProgram(backend, [] {
        int driver = bgi::kVga, mode = bgi::kVgaHi;
        bgi::initgraph(driver, mode, "");
        if (!bgi::active()) {
            g_state->SkipWithError("graphics not entered (EGAVGA.BGI missing?)");
            return;
        }
        for (auto _ : *g_state) {
            bgi::setfillstyle(bgi::kSolidFill, 0);
            bgi::bar(0, 0, 639, 37);
            bgi::settextstyle(g_font, bgi::kHorizontal, g_size);
            bgi::setcolor(15);
            bgi::outtextxy(2, 2, "Object: 999, Color: LightMagenta, Id: 1000");
        }
        if (bgi::graphresult() != bgi::kOk) g_state->SkipWithError("font not loaded");
        bgi::closegraph();
    });
}

void StrokedTitle(benchmark::State& state) { StatusBarRepaint(state, bgi::kSmallFont, 7); }
void DefaultFontTitle(benchmark::State& state) { StatusBarRepaint(state, bgi::kDefaultFont, 1); }
BENCHMARK(StrokedTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(DefaultFontTitle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
