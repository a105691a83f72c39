// stackdemo run in-process: scripted keyboard and pointer, the presented frame
// compared with a scene recomputed here from the clock seed, the status bar
// compared with the title drawn by the graphics platform on its own.
#include "stackdemo/stackdemo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "generator/seeded_generator.h"
#include "platform/bgi.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "platform/scripted/scripted_display.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/scripted_run.h"

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBarRows = 38;
constexpr daytime::TimeOfDay kClock{13, 37, 42, 17};
constexpr uint32_t kObjectBlock = (sizeof(stackdemo::SceneObject) + 7) / 8 * 8;

// ---- The scene as the program must make it, recomputed -------------------

struct Lcg {
    uint32_t seed;
    uint16_t Draw(uint16_t range) {
        seed = seed * 134775813u + 1u;
        return static_cast<uint16_t>((uint64_t{seed} * range) >> 32);
    }
};

uint32_t ClockSeed(daytime::TimeOfDay t) {
    return uint32_t{t.second} << 24 | uint32_t{t.hundredths} << 16 | uint32_t{t.hour} << 8 |
           t.minute;
}

struct Rect {
    int x1, y1, x2, y2;
    uint8_t color;
    std::string title;
    bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};
using Scene = std::vector<Rect>;  // bottom to top

const char* const kColorNames[16] = {"Black",    "Blue",         "Green",      "Cyan",
                                     "Red",      "Magenta",      "Brown",      "LightGray",
                                     "DarkGray", "LightBlue",    "LightGreen", "LightCyan",
                                     "LightRed", "LightMagenta", "Yellow",     "White"};

std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    return std::string(s.size() < size_t(width) ? width - s.size() : 0, '0') + s;
}

Scene ExpectedScene(int objects, daytime::TimeOfDay clock = kClock) {
    Lcg g{ClockSeed(clock)};
    Scene scene;
    for (int id = 0; id < objects; ++id) {
        const uint8_t color = static_cast<uint8_t>(g.Draw(16));
        if (id == 0) {
            scene.push_back({0, 0, 639, 37, 0, "Status Bar, Id: 000"});
        } else if (id == 1) {
            scene.push_back({0, 38, 639, 479, 9, "Just Background, Id: 001"});
        } else {
            const int x = g.Draw(595);
            const int y = g.Draw(392) + 38;
            scene.push_back({x, y, x + 40, y + 40, color,
                             "Object: " + Pad(id - 1, 2) + ", Color: " + kColorNames[color] +
                                 ", Id: " + Pad(id, 3)});
        }
    }
    return scene;
}

uint32_t SeedAfterDraws(int draws) {
    Lcg g{ClockSeed(kClock)};
    for (int i = 0; i < draws; ++i) g.Draw(1);
    return g.seed;
}

using Frame = std::vector<uint8_t>;

void Fill(Frame& frame, const Rect& r) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) frame[y * kWidth + x] = r.color;
}

Frame Paint(const Scene& scene) {
    Frame frame(kWidth * kHeight, 0);
    for (const Rect& r : scene) Fill(frame, r);
    return frame;
}

// Index into the scene of the topmost rectangle at (x, y), -1 for none.
int TopmostAt(const Scene& scene, int x, int y) {
    int found = -1;
    for (size_t i = 0; i < scene.size(); ++i)
        if (scene[i].Contains(x, y)) found = static_cast<int>(i);
    return found;
}

// Empty when the rows [top, bottom) agree; otherwise where they first differ.
std::string CompareRows(const Frame& actual, const Frame& expected, int top, int bottom) {
    std::ostringstream out;
    if (actual.size() != expected.size()) {
        out << "frame of " << actual.size() << " pixels";
        return out.str();
    }
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int a = actual[y * kWidth + x], e = expected[y * kWidth + x];
            if (a != e && differing++ == 0)
                out << "first at (" << x << "," << y << "): " << a << ", expected " << e << "; ";
        }
    if (differing != 0) out << differing << " pixels differ";
    return out.str();
}

// ---- Runs ----------------------------------------------------------------

// Working directories with both graphics files, without the driver, without the font.
struct Dirs {
    fs::path full, no_driver, no_font;
};

// Made at first use, removed when the test program ends.
const Dirs& WorkDirs() {
    static const test_support::ScratchDirectory temp;
    static const Dirs dirs = [] {
        const fs::path bin = DOSPROGS_BIN_DIR;
        const fs::path& root = temp.path();
        Dirs d{root / "full", root / "no_driver", root / "no_font"};
        for (const fs::path& p : {d.full, d.no_driver, d.no_font}) fs::create_directories(p);
        for (const char* name : {"EGAVGA.BGI", "LITT.CHR"}) {
            fs::copy_file(bin / name, d.full / name, fs::copy_options::overwrite_existing);
        }
        fs::copy_file(bin / "LITT.CHR", d.no_driver / "LITT.CHR",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(bin / "EGAVGA.BGI", d.no_font / "EGAVGA.BGI",
                      fs::copy_options::overwrite_existing);
        return d;
    }();
    return dirs;
}

class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~InDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

struct DemoRun {
    platform::ScriptedBackend backend;
    platform::ScriptedDisplay display;

    DemoRun() {
        backend.SetTime(kClock);
        backend.SetDisplay(&display);
    }
    int Start(const fs::path& dir, int32_t heap_size = heap::kDefaultArenaSize) {
        InDirectory in(dir);
        platform::RunOptions options;
        options.heap_size = heap_size;
        return platform::testing::RunScripted(backend, stackdemo::Main, options);
    }
    std::string Row(int row) const { return backend.screen().RowText(row); }
    Frame BarRows() const {
        const Frame& f = display.last_frame();
        return Frame(f.begin(), f.begin() + std::min<size_t>(f.size(), kWidth * kBarRows));
    }
};

// The status bar as the graphics platform draws a title on its own: black bar,
// white text at (2, 2), in the small stroked font or, with `stroked` false, in
// the built-in font.
Frame ReferenceBar(const std::string& title, bool stroked = true) {
    Frame picture(kWidth * kBarRows, 0xFF);
    platform::ScriptedBackend backend;
    platform::ScriptedDisplay display;
    backend.SetDisplay(&display);
    InDirectory in(WorkDirs().full);
    platform::testing::RunScripted(backend, [&] {
        int driver = bgi::kVga, mode = bgi::kVgaHi;
        bgi::initgraph(driver, mode, "");
        bgi::setfillstyle(bgi::kSolidFill, 0);
        bgi::bar(0, 0, 639, 37);
        if (stroked) bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
        bgi::setcolor(15);
        bgi::outtextxy(2, 2, title);
        for (int y = 0; y < kBarRows; ++y)
            for (int x = 0; x < kWidth; ++x) picture[y * kWidth + x] = bgi::pixel(x, y);
        bgi::closegraph();
    });
    return picture;
}

// Free heap at the start of a program, and what entering graphics takes.
struct HeapUse {
    int32_t at_start;
    int32_t graphics;
};

HeapUse MeasureHeap(int32_t heap_size) {
    int32_t before = 0, after = 0;
    platform::ScriptedBackend backend;
    platform::ScriptedDisplay display;
    backend.SetDisplay(&display);
    InDirectory in(WorkDirs().full);
    platform::RunOptions options;
    options.heap_size = heap_size;
    platform::testing::RunScripted(
        backend,
        [&] {
            before = heap::memavail();
            int driver = bgi::kVga, mode = bgi::kVgaHi;
            bgi::initgraph(driver, mode, "");
            after = heap::memavail();
            bgi::closegraph();
        },
        options);
    return {before, before - after};
}

int32_t Figure(const std::string& row) { return std::stoi(row.substr(10)); }

// A point where scene[index] is the topmost rectangle, searched from its top-left.
bool VisiblePoint(const Scene& scene, int index, int& x, int& y) {
    const Rect& r = scene[index];
    for (y = r.y1; y <= r.y2; ++y)
        for (x = r.x1; x <= r.x2; ++x)
            if (TopmostAt(scene, x, y) == index) return true;
    return false;
}

// Two squares, lower and upper in the stack, of different colours that overlap,
// the lower one showing somewhere, with a point of the overlap where the lower
// one is covered and a point where only the upper one lies.
struct Pair {
    int lower, upper;
    int visible_x, visible_y;  // lower one on top here
    int covered_x, covered_y;  // in both; the lower one covered
    int upper_x, upper_y;      // the upper one on top, the lower one absent
};

bool FindPair(const Scene& scene, Pair& p) {
    for (int a = 2; a < int(scene.size()); ++a) {
        if (!VisiblePoint(scene, a, p.visible_x, p.visible_y)) continue;
        const Rect& ra = scene[a];
        for (int b = a + 1; b < int(scene.size()); ++b) {
            const Rect& rb = scene[b];
            const bool overlap =
                ra.x1 <= rb.x2 && rb.x1 <= ra.x2 && ra.y1 <= rb.y2 && rb.y1 <= ra.y2;
            if (!overlap || ra.color == rb.color) continue;
            bool covered = false, alone = false;
            for (int y = rb.y1; y <= rb.y2; ++y)
                for (int x = rb.x1; x <= rb.x2; ++x) {
                    const int top = TopmostAt(scene, x, y);
                    // Covered where the lower square's repaint changes the picture.
                    if (!covered && ra.Contains(x, y) && top != a && scene[top].color != ra.color) {
                        covered = true, p.covered_x = x, p.covered_y = y;
                    }
                    if (!alone && !ra.Contains(x, y) && top == b) {
                        alone = true, p.upper_x = x, p.upper_y = y;
                    }
                }
            if (covered && alone) {
                p.lower = a, p.upper = b;
                return true;
            }
        }
    }
    return false;
}

constexpr uint16_t kKeyA = keys::Word(0x1E, 'a');

// ---- The scene -----------------------------------------------------------

TEST(StackdemoScene, ZeroFilledPadsToWidthAndNeverCuts) {
    struct Case {
        uint16_t value;
        uint8_t width;
        const char* text;
    } const cases[] = {
        {0, 3, "000"}, {7, 2, "07"}, {123, 2, "123"}, {1000, 3, "1000"}, {5, 0, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stackdemo::ZeroFilled(c.value, c.width), c.text);
    }
}

// A full run with the pointer on the last square: every rectangle where the
// clock seed puts it, the last square's title in the status bar, 2999 draws.
TEST(StackdemoScene, FullSceneFromClockSeed) {
    const Scene scene = ExpectedScene(1001);
    DemoRun run;
    const Rect& last = scene.back();
    run.display.Move(static_cast<int16_t>(last.x1 + 20), static_cast<int16_t>(last.y1 + 20));
    run.display.PressAt(30ms, kKeyA);
    ASSERT_EQ(run.Start(WorkDirs().full), 0) << run.backend.standard_output();

    EXPECT_EQ(CompareRows(run.display.last_frame(), Paint(scene), kBarRows, kHeight), "");
    EXPECT_EQ(CompareRows(run.BarRows(), ReferenceBar(last.title), 0, kBarRows), "")
        << "status bar should show " << last.title;
    EXPECT_EQ(SeededGenerator::Seed(), SeedAfterDraws(3 * 1001 - 4));
    // The longest title the program can make fits the 80-character field whole.
    EXPECT_LE(scene.back().title.size(), 42u);
}

// ---- Hovering ------------------------------------------------------------

TEST(StackdemoHover, StatusBarShowsTopmostObjectByListOrderEdgesIncluded) {
    const Scene scene = ExpectedScene(1001);
    const Rect& last = scene.back();
    // A background point outside every square.
    int bx = -1, by = 38;
    for (int x = 0; x < kWidth && bx < 0; ++x)
        if (TopmostAt(scene, x, by) == 1) bx = x;
    ASSERT_GE(bx, 0);
    // A point inside two squares or more.
    int ox = -1, oy = -1;
    for (int y = 38; y < kHeight && ox < 0; ++y)
        for (int x = 0; x < kWidth && ox < 0; ++x) {
            int inside = 0;
            for (size_t i = 2; i < scene.size(); ++i) inside += scene[i].Contains(x, y);
            if (inside >= 2) ox = x, oy = y;
        }
    ASSERT_GE(ox, 0);

    struct Case {
        const char* name;
        int x, y;
    } const cases[] = {
        {"row 37: the status bar", 300, 37},
        {"row 38 outside the squares: the background", bx, by},
        {"top-left corner of the last square", last.x1, last.y1},
        {"bottom-right corner of the last square", last.x2, last.y2},
        {"just right of the last square", last.x2 + 1, last.y2},
        {"just below the last square", last.x1, last.y2 + 1},
        {"in two squares: the later one", ox, oy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int top = TopmostAt(scene, c.x, c.y);
        ASSERT_GE(top, 0);
        DemoRun run;
        run.display.Move(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
        run.display.PressAt(30ms, kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full), 0);
        EXPECT_EQ(CompareRows(run.BarRows(), ReferenceBar(scene[top].title), 0, kBarRows), "")
            << "expected " << scene[top].title;
    }
}

// A resting pointer draws nothing more: the display gets no new frames however
// long the loop runs.
TEST(StackdemoHover, RestingPointerRepaintsNothing) {
    const Scene scene = ExpectedScene(1001);
    const Rect& last = scene.back();
    int presents[2];
    const std::chrono::milliseconds key_times[2] = {30ms, 3000ms};
    for (int i = 0; i < 2; ++i) {
        DemoRun run;
        run.display.Move(static_cast<int16_t>(last.x1), static_cast<int16_t>(last.y1));
        run.display.PressAt(key_times[i], kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full), 0);
        ASSERT_GE(run.backend.now_ms(), key_times[i].count());
        presents[i] = run.display.presents();
    }
    EXPECT_EQ(presents[1], presents[0]);
}

// Without the font file the titles come in the built-in 8x8 font at size 1.
TEST(StackdemoHover, WithoutFontFileTitlesInBuiltInFont) {
    const Scene scene = ExpectedScene(1001);
    const Rect& last = scene.back();
    DemoRun run;
    run.display.Move(static_cast<int16_t>(last.x1), static_cast<int16_t>(last.y1));
    run.display.PressAt(30ms, kKeyA);
    ASSERT_EQ(run.Start(WorkDirs().no_font), 0);
    const Frame builtin = ReferenceBar(last.title, false);
    EXPECT_NE(CompareRows(builtin, ReferenceBar(last.title, true), 0, kBarRows), "");
    EXPECT_EQ(CompareRows(run.BarRows(), builtin, 0, kBarRows), "");
    EXPECT_EQ(Figure(run.Row(4)), Figure(run.Row(2)));
}

// ---- Clicking ------------------------------------------------------------

// The pointer rests on one place with buttons held for 100 ms, a key comes at
// 30 ms: a click raises the square under the pointer and holds the key
// back until the release; anything but one button alone does neither.
TEST(StackdemoClick, OneButtonAloneRaisesAndWaitsForRelease) {
    const Scene scene = ExpectedScene(1001);
    Pair pair;
    ASSERT_TRUE(FindPair(scene, pair));
    const Frame base = Paint(scene);
    Frame raised = base;
    Fill(raised, scene[pair.lower]);
    const Rect& last = scene.back();

    struct Case {
        const char* name;
        int x, y;
        uint8_t buttons;
        bool raises;
        bool waits;
    } const cases[] = {
        {"left button on a lower square", pair.visible_x, pair.visible_y, 1, true, true},
        {"right button on a lower square", pair.visible_x, pair.visible_y, 2, true, true},
        {"both buttons", pair.visible_x, pair.visible_y, 3, false, false},
        {"middle button", pair.visible_x, pair.visible_y, 4, false, false},
        {"left with middle", pair.visible_x, pair.visible_y, 5, false, false},
        {"left button on the status bar", 100, 10, 1, false, true},
        {"left button on the topmost square", last.x1, last.y1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        run.display.Move(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.buttons, 100ms);
        run.display.Move(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 0);
        run.display.PressAt(30ms, kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full), 0);
        EXPECT_EQ(
            CompareRows(run.display.last_frame(), c.raises ? raised : base, kBarRows, kHeight), "");
        if (c.waits) {
            EXPECT_GE(run.backend.now_ms(), 100);
        } else {
            EXPECT_LT(run.backend.now_ms(), 100);
        }
    }
}

// Press on the lower square, drag onto the upper one, release there. The drag
// raises nothing more; the status bar follows only after the release.
TEST(StackdemoClick, RaisedSquareWinsEverywhereAndDragRaisesOnce) {
    const Scene scene = ExpectedScene(1001);
    Pair pair;
    ASSERT_TRUE(FindPair(scene, pair));
    Frame raised = Paint(scene);
    Fill(raised, scene[pair.lower]);
    const int16_t vx = static_cast<int16_t>(pair.visible_x),
                  vy = static_cast<int16_t>(pair.visible_y);
    const int16_t ux = static_cast<int16_t>(pair.upper_x), uy = static_cast<int16_t>(pair.upper_y);
    const int16_t cx = static_cast<int16_t>(pair.covered_x),
                  cy = static_cast<int16_t>(pair.covered_y);

    struct Case {
        const char* name;
        std::chrono::milliseconds key_at;
        bool move_to_covered;  // after the release
        std::string title;
    } const cases[] = {
        // Pressed on the lower square until 20 ms (the loop's first read comes
        // at 10 ms, after the wait of the building's closing flush), held over
        // the upper one until 70 ms, released there; moved to the covered
        // point at 100 ms.
        {"key during the hold ends the loop after the release", 40ms, false,
         scene[pair.lower].title},
        {"after the release the title follows the pointer", 90ms, false, scene[pair.upper].title},
        {"the raised square is topmost where it was covered", 130ms, true, scene[pair.lower].title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        run.display.Move(vx, vy, 1, 20ms);
        run.display.Move(ux, uy, 1, 50ms);
        run.display.Move(ux, uy, 0, 30ms);
        if (c.move_to_covered) run.display.Move(cx, cy, 0);
        run.display.PressAt(c.key_at, kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full), 0);
        EXPECT_GE(run.backend.now_ms(), 70);
        EXPECT_EQ(CompareRows(run.display.last_frame(), raised, kBarRows, kHeight), "");
        EXPECT_EQ(CompareRows(run.BarRows(), ReferenceBar(c.title), 0, kBarRows), "")
            << "expected " << c.title;
    }
}

// ---- Keys while the scene is built ---------------------------------------

// A key typed ahead stops the building after the status bar and is thrown
// away, an extended key whole; the loop runs on that scene of one object.
TEST(StackdemoKeys, TypedAheadKeyLeavesStatusBarAlone) {
    const Frame black(kWidth * kHeight, 0);
    const Frame black_bar(kWidth * kBarRows, 0);
    const Frame own_title = ReferenceBar("Status Bar, Id: 000");
    struct Case {
        const char* name;
        uint16_t typed;
        bool visit_bar;  // pointer into the bar and out again
    } const cases[] = {
        {"letter, pointer below the bar", kKeyA, false},
        {"cursor key, pointer below the bar", keys::kUp, false},
        {"letter, pointer through the bar", kKeyA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        run.backend.Press(c.typed);
        if (c.visit_bar) {
            run.display.Move(200, 300, 0, 20ms);
            run.display.Move(200, 20, 0, 20ms);
        }
        run.display.Move(200, 300, 0);
        run.display.PressAt(80ms, kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full), 0);
        EXPECT_GE(run.backend.now_ms(), 80) << "the typed-ahead key must not end the loop";
        EXPECT_EQ(CompareRows(run.display.last_frame(), black, kBarRows, kHeight), "");
        EXPECT_EQ(CompareRows(run.BarRows(), c.visit_bar ? own_title : black_bar, 0, kBarRows), "");
        EXPECT_EQ(SeededGenerator::Seed(), SeedAfterDraws(1));
        EXPECT_EQ(run.Row(1), "Memory report:");
    }
}

// ---- Heap ----------------------------------------------------------------

// The building stops right after the object that takes the free heap below
// 1024 bytes; the report's During figure shows what was left.
TEST(StackdemoHeap, BuildingStopsBelowFloor) {
    const int32_t probe_size = 64 * 1024;
    const HeapUse use = MeasureHeap(probe_size);
    const int32_t overhead = probe_size - use.at_start;  // what the platform keeps itself
    struct Case {
        const char* name;
        int objects_before;  // free heap after this many objects is `left`
        int32_t left;
        int expected_objects;
    } const cases[] = {
        {"exactly the floor left: one more", 20, 1024, 21},
        {"one step under the floor: stop", 20, 1016, 20},
        {"status bar alone", 1, 1016, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t heap_size =
            overhead + use.graphics + c.objects_before * int32_t(kObjectBlock) + c.left;
        DemoRun run;
        run.display.Move(200, 300);
        run.display.PressAt(30ms, kKeyA);
        ASSERT_EQ(run.Start(WorkDirs().full, heap_size), 0) << run.backend.standard_output();
        const int32_t before = Figure(run.Row(2));
        const int32_t during = Figure(run.Row(3));
        EXPECT_EQ(before, heap_size - overhead);
        EXPECT_EQ(before - during, use.graphics + c.expected_objects * int32_t(kObjectBlock));
        EXPECT_EQ(Figure(run.Row(4)), before);
        const int draws = c.expected_objects == 1 ? 1 : 3 * c.expected_objects - 4;
        EXPECT_EQ(SeededGenerator::Seed(), SeedAfterDraws(draws));
        EXPECT_EQ(CompareRows(run.display.last_frame(), Paint(ExpectedScene(c.expected_objects)),
                              kBarRows, kHeight),
                  "");
    }
}

// ---- The run's end -------------------------------------------------------

TEST(StackdemoRun, MemoryReportAfterCompleteRun) {
    const HeapUse use = MeasureHeap(heap::kDefaultArenaSize);
    DemoRun run;
    run.display.Move(320, 240);
    run.display.PressAt(20ms, kKeyA);
    ASSERT_EQ(run.Start(WorkDirs().full), 0);
    const std::string before = std::to_string(use.at_start);
    const std::string during =
        std::to_string(use.at_start - use.graphics - 1001 * int32_t(kObjectBlock));
    EXPECT_EQ(run.Row(1), "Memory report:");
    EXPECT_EQ(run.Row(2), "  Before: " + before);
    EXPECT_EQ(run.Row(3), "  During: " + during);
    EXPECT_EQ(run.Row(4), "  After : " + before);
    EXPECT_EQ(run.Row(5), "");
    EXPECT_EQ(run.backend.screen().CursorRow(), 5);
    EXPECT_EQ(run.backend.screen().CursorColumn(), 1);
    EXPECT_FALSE(bgi::active());
}

TEST(StackdemoRun, EndsWithoutReport) {
    struct Case {
        const char* name;
        bool driver;
        bool break_while_building;
        bool break_in_pointer_loop;
        int exit_code;
        std::vector<std::string> rows;
    } const cases[] = {
        {"no driver file",
         false,
         false,
         false,
         1,
         {"BGI Error: Graphics not initialized (use InitGraph)", ""}},
        {"Ctrl-Break while building", true, true, false, 255, {"^C", ""}},
        {"Ctrl-Break in the pointer loop", true, false, true, 255, {"Memory report:", "^C", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        run.display.Move(320, 240);
        // Building takes 1 ms a square here; the pointer loop rests and waits.
        if (c.break_while_building) {
            run.backend.SetStepTime(1ms);
            run.backend.Break(platform::When::At(5ms));
        }
        if (c.break_in_pointer_loop) run.backend.Break(platform::When::At(1000ms));
        EXPECT_EQ(run.Start(c.driver ? WorkDirs().full : WorkDirs().no_driver), c.exit_code);
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(run.Row(int(i) + 1), c.rows[i]);
        if (!c.driver) {
            EXPECT_EQ(run.display.presents(), 0);
        }
    }
}

}  // namespace
