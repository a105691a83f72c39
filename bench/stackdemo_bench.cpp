// stackdemo: one hover pass over the 1001 objects of a full scene, and the
// whole scene drawn and handed to a display.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/graphics_run.h"
#include "platform/bgi.h"
#include "platform/mouse.h"
#include "stackdemo/stackdemo.h"

namespace {

struct Square {
    int16_t x1, y1;
    uint8_t color;
};

// A scene shaped like the program's: status bar, background, 999 squares.
std::vector<Square> Squares() {
    std::vector<Square> squares;
    uint32_t seed = 12345;
    for (int i = 0; i < 999; ++i) {
        seed = seed * 134775813u + 1u;
        squares.push_back({static_cast<int16_t>((uint64_t{seed} * 595) >> 32),
                           static_cast<int16_t>(((uint64_t{seed ^ 0x5a5a5a5a} * 392) >> 32) + 38),
                           static_cast<uint8_t>(seed >> 28)});
    }
    return squares;
}

void HoverPass(benchmark::State& state) {
    using stackdemo::SceneObject;
    std::vector<SceneObject> objects(1001);
    const std::vector<Square> squares = Squares();
    objects[0].x2 = 639, objects[0].y2 = 37;
    objects[0].title.Assign("Status Bar, Id: 000");
    objects[1].y1 = 38, objects[1].x2 = 639, objects[1].y2 = 479, objects[1].color = 9;
    objects[1].title.Assign("Just Background, Id: 001");
    for (int i = 2; i < 1001; ++i) {
        const Square& s = squares[i - 2];
        objects[i].x1 = s.x1, objects[i].y1 = s.y1;
        objects[i].x2 = static_cast<int16_t>(s.x1 + 40),
        objects[i].y2 = static_cast<int16_t>(s.y1 + 40);
        objects[i].color = s.color;
        objects[i].title.Assign(
            "Object: " + stackdemo::ZeroFilled(static_cast<uint16_t>(i - 1), 2) +
            ", Color: LightMagenta, Id: " + stackdemo::ZeroFilled(static_cast<uint16_t>(i), 3));
        objects[i].id = static_cast<uint16_t>(i);
    }
    for (int i = 0; i < 1000; ++i) objects[i].next = &objects[i + 1];
    stackdemo::ProgramState& program = stackdemo::Program();
    program = stackdemo::ProgramState{};
    program.scene = {&objects.front(), &objects.back()};

    int16_t x = 0, y = 0;
    for (auto _ : state) {
        // The pointer wanders over the screen, so the pass finds several squares.
        x = static_cast<int16_t>((x + 37) % 640);
        y = static_cast<int16_t>((y + 23) % 480);
        program.pointer = {x, y, 0};
        for (SceneObject* o = program.scene.head; o != nullptr; o = o->next)
            stackdemo::HoverTest(o);
        benchmark::DoNotOptimize(program.hoveredId);
    }
    program = stackdemo::ProgramState{};
    state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(HoverPass);

// Every object of a full scene filled with bar, then the frame presented (the
// mouse driver hands a changed frame to the display at a pointer read).
void FullScenePresent(benchmark::State& state) {
    const std::vector<Square> squares = Squares();
    const platform::ScriptedDisplay display = bench::RunWithGraphics(state, [&] {
        int16_t x, y;
        uint16_t buttons;
        for (auto _ : state) {
            bgi::setfillstyle(bgi::kSolidFill, 0);
            bgi::bar(0, 0, 639, 37);
            bgi::setfillstyle(bgi::kSolidFill, 9);
            bgi::bar(0, 38, 639, 479);
            for (const Square& s : squares) {
                bgi::setfillstyle(bgi::kSolidFill, s.color);
                bgi::bar(s.x1, s.y1, s.x1 + 40, s.y1 + 40);
            }
            mouse::read(x, y, buttons);
        }
    });
    if (display.presents() < static_cast<int>(state.iterations())) {
        state.SkipWithError("the frame was not presented every time");
    }
}
BENCHMARK(FullScenePresent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
