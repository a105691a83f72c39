// The graphics platform: one status-bar repaint (the bar cleared and the
// longest title drawn) in the stroked font at size 7 and in the 8x8 font.
#include <benchmark/benchmark.h>

#include "bench/graphics_run.h"
#include "platform/bgi.h"

namespace {

void StatusBarRepaint(benchmark::State& state, int font, int size) {
    bench::RunWithGraphics(state, [&] {
        for (auto _ : state) {
            bgi::setfillstyle(bgi::kSolidFill, 0);
            bgi::bar(0, 0, 639, 37);
            bgi::settextstyle(font, bgi::kHorizontal, size);
            bgi::setcolor(15);
            bgi::outtextxy(2, 2, "Object: 999, Color: LightMagenta, Id: 1000");
        }
        if (bgi::graphresult() != bgi::kOk) state.SkipWithError("font not loaded");
    });
}

void StrokedTitle(benchmark::State& state) { StatusBarRepaint(state, bgi::kSmallFont, 7); }
void DefaultFontTitle(benchmark::State& state) { StatusBarRepaint(state, bgi::kDefaultFont, 1); }
BENCHMARK(StrokedTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(DefaultFontTitle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
