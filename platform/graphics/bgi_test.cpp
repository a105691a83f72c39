/*
 * Tests the bgi calls by running small programs through the fixture's Run and examining pixels,
 * heap, console and the test display. Pixels and heap figures are read inside the run, because
 * that state ends with it, and are copied to outer variables for comparison afterwards. The
 * display and the backend belong to the fixture and can be examined after the run. The last tests
 * cover TileSet by itself and then the tiles that drawing reports to the display.
 */
#include "platform/bgi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "tests/support/graphics_fixture.h"

namespace {

using graphics::testing::GraphicsTest;

constexpr char kNotInitialized[] = "BGI Error: Graphics not initialized (use InitGraph)";
constexpr char kLongestTitle[] = "Object: 999, Color: LightMagenta, Id: 1000";

// Call it inside Run. A failed ASSERT leaves just this helper, not the test. Reading graphresult
// also resets it, so a later reading shows errors from after this point.
void EnterGraphics() {
    int driver = bgi::kVga, mode = bgi::kVgaHi;
    bgi::initgraph(driver, mode, "");
    ASSERT_EQ(bgi::graphresult(), bgi::kOk);
}

// The defaults describe an empty box: left and top start past the screen and right and bottom
// before it, so the first pixel found sets all four. A box with no pixels therefore equals Box{}.
struct Box {
    int left = 640, top = 480, right = -1, bottom = -1;
    int count = 0;
    bool operator==(const Box&) const = default;
};

// Where pixels of `color` lie within the rectangle.
Box Find(uint8_t color, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
    Box b;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (bgi::pixel(x, y) != color) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            ++b.count;
        }
    }
    return b;
}

// A region as text art: '#' where the pixel has `color`, '.' elsewhere.
std::string Art(int x, int y, int width, int height, uint8_t color) {
    std::string art;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) art += bgi::pixel(x + c, y + r) == color ? '#' : '.';
        art += '\n';
    }
    return art;
}

TEST_F(GraphicsTest, InitgraphEntersGraphicsWithDefaults) {
    int32_t before = 0, during = 0;
    Box filled;
    int code = Run([&] {
        console::write_text("text before");
        // Measured before initgraph so that the difference is exactly what graphics takes from the
        // heap.
        before = heap::memavail();
        EnterGraphics();
        during = heap::memavail();
        EXPECT_TRUE(bgi::active());
        EXPECT_EQ(bgi::getmaxx(), 639);
        EXPECT_EQ(bgi::getmaxy(), 479);
        EXPECT_EQ(Find(0).count, 640 * 480);  // cleared to the background
        bgi::bar(0, 0, 9, 9);                 // solid fill in 15
        filled = Find(15);
        bgi::closegraph();
    });
    EXPECT_EQ(code, 0);
    // Both corners belong to the bar, so 0 to 9 is ten pixels each way and 100 in all.
    EXPECT_EQ(filled, (Box{0, 0, 9, 9, 100}));
    // The driver block (its file, rounded to 8) and the 4096-byte work buffer.
    EXPECT_EQ(before - during, 72 + 4096);
    const platform::Palette& palette = display_.last_palette();
    EXPECT_EQ(palette[0], (platform::Rgb{0, 0, 0}));
    EXPECT_EQ(palette[9], (platform::Rgb{0x55, 0x55, 0xFF}));
    EXPECT_EQ(palette[15], (platform::Rgb{0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(display_.is_open());
}

TEST_F(GraphicsTest, BarFillsBothCornersClippedToTheScreen) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        Box expected;
    };
    // The expected boxes count both edges. Past the top left, -5..3 by -3..2 is clipped to 0..3 by
    // 0..2, which is 4 * 3 = 12 pixels; past the bottom right, 630..639 by 470..479 leaves 100.
    // The bar off the screen expects the empty Box.
    const Case cases[] = {
        {"one pixel", 5, 7, 5, 7, {5, 7, 5, 7, 1}},
        {"corners included", 10, 20, 12, 21, {10, 20, 12, 21, 6}},
        {"corners swapped", 12, 21, 10, 20, {10, 20, 12, 21, 6}},
        {"past the top left", -5, -3, 3, 2, {0, 0, 3, 2, 12}},
        {"past the bottom right", 630, 470, 700, 500, {630, 470, 639, 479, 100}},
        {"whole screen", 0, 0, 639, 479, {0, 0, 639, 479, 640 * 480}},
        {"off screen", 700, 10, 800, 20, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box got;
        // A run per case starts from a cleared frame, so the pixels of an earlier bar are not
        // counted.
        Run([&] {
            EnterGraphics();
            bgi::setfillstyle(bgi::kSolidFill, 4);
            bgi::bar(c.x1, c.y1, c.x2, c.y2);
            got = Find(4);
        });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(GraphicsTest, FillColourAndRefusedPattern) {
    int refused = 0, accepted = -1;
    Box red, green;
    Run([&] {
        EnterGraphics();
        bgi::setfillstyle(bgi::kSolidFill, 4);
        accepted = bgi::graphresult();
        // The highest pattern is 11. A refusal must change neither pattern nor colour: the next
        // bar is found in colour 4, not 2.
        bgi::setfillstyle(12, 2);  // refused: the red fill stays
        refused = bgi::graphresult();
        bgi::bar(0, 0, 1, 1);
        red = Find(4);
        // 18 & 15 is 2, the colour searched for below.
        bgi::setfillstyle(bgi::kSolidFill, 16 + 2);  // colours are taken modulo 16
        bgi::bar(2, 0, 2, 0);
        green = Find(2);
    });
    EXPECT_EQ(accepted, bgi::kOk);
    EXPECT_EQ(refused, bgi::kError);
    EXPECT_EQ(red, (Box{0, 0, 1, 1, 4}));
    EXPECT_EQ(green, (Box{2, 0, 2, 0, 1}));
}

// Covers the failures that come before the display is opened. In all of them the program stays in
// text mode with its screen and heap as they were, and both the driver variable and graphresult
// carry the error.
TEST_F(GraphicsTest, InitgraphFailuresLeaveTextModeAndHeap) {
    struct Case {
        const char* name;
        const char* driver_file;  // contents, nullptr: missing
        int driver, mode;
        int32_t heap_size;
        int expected;
    };
    // The two small heaps stop initgraph at different blocks. The driver takes 72 bytes, so 64
    // fails at once; 4096 has room for the driver but then at most 4024 for the 4096-byte buffer,
    // so the driver block has to be given back.
    const Case cases[] = {
        {"missing driver file", kMissing, 9, 2, heap::kDefaultArenaSize, bgi::kFileNotFound},
        {"a FIFO at the driver file", kFifo, 9, 2, heap::kDefaultArenaSize, bgi::kFileNotFound},
        {"not a driver file", "MZ not ours at all", 9, 2, heap::kDefaultArenaSize,
         bgi::kInvalidDriver},
        {"another driver asked for", kKeep, 3, 2, heap::kDefaultArenaSize, bgi::kInvalidDriver},
        {"another mode asked for", kKeep, 9, 1, heap::kDefaultArenaSize, bgi::kInvalidMode},
        {"heap too small for the driver", kKeep, 9, 2, 64, bgi::kNoLoadMemory},
        {"heap too small for the buffer", kKeep, 9, 2, 4096, bgi::kNoLoadMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceFile("EGAVGA.BGI", c.driver_file);
        int driver_out = 0, result = 0;
        bool active = true;
        int32_t before = 0, after = 0;
        Run(
            [&] {
                console::write_text("still here");
                before = heap::memavail();
                int driver = c.driver, mode = c.mode;
                bgi::initgraph(driver, mode, "");
                driver_out = driver;
                result = bgi::graphresult();
                active = bgi::active();
                after = heap::memavail();
            },
            c.heap_size);
        EXPECT_EQ(driver_out, c.expected);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(active);
        EXPECT_EQ(after, before);
        EXPECT_FALSE(display_.is_open());
        // The display must not receive even one frame from a failed start.
        EXPECT_EQ(display_.presents(), 0);
        EXPECT_EQ(backend_.screen().RowText(1), "still here");
        RestoreFiles();
    }
}

// The listed calls go through the same check, which prints the message and halts with code 1. The
// flag set after the call shows that the program did not continue.
TEST_F(GraphicsTest, DrawingWithoutGraphicsEndsWithTheBgiError) {
    struct Case {
        const char* name;
        void (*draw)();
    };
    const Case cases[] = {
        {"setfillstyle", [] { bgi::setfillstyle(bgi::kSolidFill, 1); }},
        {"bar", [] { bgi::bar(0, 0, 1, 1); }},
        {"settextstyle", [] { bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7); }},
        {"setcolor", [] { bgi::setcolor(15); }},
        {"outtextxy", [] { bgi::outtextxy(0, 0, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool went_on = false;
        int code = Run([&] {
            EXPECT_EQ(bgi::getmaxx(), 639);  // no check
            c.draw();
            went_on = true;
        });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(went_on);
        EXPECT_EQ(backend_.screen().RowText(1), kNotInitialized);
        // The message is written as a whole line, so the cursor stands at the start of the next
        // one.
        EXPECT_EQ(backend_.screen().CursorRow(), 2);
        EXPECT_EQ(backend_.screen().CursorColumn(), 1);
    }
}

// A display that refuses to open and a null display must look the same to the program. By then
// initgraph holds both heap blocks, so equal memavail figures show that they were released.
TEST_F(GraphicsTest, NoDisplayFailsLikeAMissingAdapter) {
    struct Case {
        const char* name;
        bool attach_display;
    };
    for (const Case& c : {Case{"display cannot open", true}, Case{"no display at all", false}}) {
        SCOPED_TRACE(c.name);
        display_.SetAvailable(false);
        backend_.SetDisplay(c.attach_display ? &display_ : nullptr);
        int driver_out = 0;
        int32_t before = 0, after = 0;
        int code = Run([&] {
            before = heap::memavail();
            int driver = bgi::kVga, mode = bgi::kVgaHi;
            bgi::initgraph(driver, mode, "");
            driver_out = driver;
            after = heap::memavail();
            // Drawing on regardless of the failed initgraph has to end the program with the BGI
            // message, hence exit code 1 below.
            bgi::setfillstyle(bgi::kSolidFill, 0);
        });
        EXPECT_EQ(driver_out, bgi::kNotDetected);
        EXPECT_EQ(after, before);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(backend_.screen().RowText(1), kNotInitialized);
    }
}

TEST_F(GraphicsTest, DefaultFontDrawsItsGlyphsScaledBySize) {
    std::string size1, size2_row0;
    Run([&] {
        EnterGraphics();
        bgi::setcolor(14);
        bgi::outtextxy(3, 5, "Hi");
        // Two cells of 8 pixels. The start at (3,5) shows that glyphs are placed by pixel and not
        // on a grid of cells.
        size1 = Art(3, 5, 16, 8, 14);
        bgi::settextstyle(bgi::kDefaultFont, bgi::kHorizontal, 2);
        bgi::outtextxy(0, 100, "H");
        // At size 2 a font pixel becomes a 2x2 block, so two equal screen rows make up the first
        // glyph row: "##...##." widens to "####......####..".
        size2_row0 = Art(0, 100, 16, 2, 14);
    });
    EXPECT_EQ(size1,
              "##...##....##...\n"
              "##...##.........\n"
              "##...##...###...\n"
              "#######....##...\n"
              "##...##....##...\n"
              "##...##....##...\n"
              "##...##...####..\n"
              "................\n");
    EXPECT_EQ(size2_row0,
              "####......####..\n"
              "####......####..\n");
}

// The title of 42 characters is drawn at (2,2) and size 7, which scales font units by 14/15. The
// limits on the box hold it inside the bar, and the minimum height and width catch text that came
// out too small.
TEST_F(GraphicsTest, StrokedTitleFitsTheStatusBar) {
    Box white, outside;
    int result = -1;
    int32_t before_style = 0, after_style = 0;
    Run([&] {
        EnterGraphics();
        // The font is read when the style is set, not by initgraph, so the heap is measured on
        // either side of that call.
        before_style = heap::memavail();
        bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
        result = bgi::graphresult();
        after_style = heap::memavail();
        bgi::setcolor(15);
        bgi::outtextxy(2, 2, kLongestTitle);
        white = Find(15);
    });
    EXPECT_EQ(result, bgi::kOk);
    EXPECT_GT(before_style - after_style, 0);  // the font block is held
    EXPECT_GE(white.top, 2);
    EXPECT_LE(white.bottom, 37);
    EXPECT_GE(white.left, 2);
    EXPECT_LE(white.right, 639);
    // Readable size: capitals and descenders over most of the bar, a wide line.
    EXPECT_GE(white.bottom - white.top, 24);
    EXPECT_GE(white.right - white.left, 500);
}

// Whatever keeps the stroked font from loading, the program goes on with readable text: the
// default font at size 1, although size 7 was asked for. The heap must be as before, so a failed
// load may hold no block.
TEST_F(GraphicsTest, FontFailuresFallBackToTheDefaultFontAtSize1) {
    struct Case {
        const char* name;
        const char* font_file;  // nullptr: missing
        int32_t heap_size;
        int expected;
    };
    // Room for the driver and the work buffer, not for the font as well.
    constexpr int32_t kNoRoomForFont = 72 + 4096 + 1024;
    const Case cases[] = {
        {"missing font", kMissing, heap::kDefaultArenaSize, bgi::kFontNotFound},
        {"a FIFO at the font file", kFifo, heap::kDefaultArenaSize, bgi::kFontNotFound},
        {"invalid font", "DPFONT\r\nbroken", heap::kDefaultArenaSize, bgi::kInvalidFont},
        {"no heap for the font", kKeep, kNoRoomForFont, bgi::kNoFontMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceFile("LITT.CHR", c.font_file);
        int result = 0;
        int32_t before = 0, after = 0;
        std::string fallen_back, reference;
        Run(
            [&] {
                EnterGraphics();
                before = heap::memavail();
                bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
                result = bgi::graphresult();
                after = heap::memavail();
                bgi::outtextxy(2, 2, "Status Bar, Id: 000");
                // Nineteen characters at 8 pixels are 152 wide, so 160 by 8 takes in the whole
                // text. It is compared with the same text drawn lower down after the default style
                // is set explicitly; a size left at 7 would make the two differ.
                fallen_back = Art(2, 2, 160, 8, 15);
                bgi::settextstyle(bgi::kDefaultFont, bgi::kHorizontal, 1);
                bgi::outtextxy(2, 100, "Status Bar, Id: 000");
                reference = Art(2, 100, 160, 8, 15);
            },
            c.heap_size);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(after, before);
        EXPECT_EQ(fallen_back, reference);
        RestoreFiles();
    }
}

// Leaving graphics has to free the font block along with those of initgraph, and has to undo the
// program's text window.
TEST_F(GraphicsTest, ClosegraphGivesBackTheHeapAndTheTextScreen) {
    int32_t before = 0, after = 0;
    bool active = true;
    Run([&] {
        console::window(1, 5, 80, 25);
        console::write_text("old text");
        before = heap::memavail();
        EnterGraphics();
        bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
        bgi::outtextxy(2, 2, "title");
        bgi::closegraph();
        after = heap::memavail();
        active = bgi::active();
        console::write_text("Memory report:");
    });
    EXPECT_EQ(after, before);
    EXPECT_FALSE(active);
    EXPECT_FALSE(display_.is_open());
    // The old window began at row 5. Finding the new text in row 1 and the others blank shows that
    // the window was reset and the old text cleared.
    EXPECT_EQ(screen::Rows(backend_.screen(), 1, 6), "Memory report:\n\n\n\n\n\n");
}

// Drawing must only mark what changed. 500 bars cause no presentation, and the mouse read that
// follows brings the display up to date.
TEST_F(GraphicsTest, DrawingReachesTheDisplayAtItsPaceNotPerOperation) {
    int presents_after_drawing = 0;
    Run([&] {
        EnterGraphics();
        // Taken after initgraph, which presents the cleared screen once itself.
        int before = display_.presents();
        for (int i = 0; i < 500; ++i) {
            bgi::setfillstyle(bgi::kSolidFill, i % 16);
            bgi::bar(i, 0, i, 479);
        }
        presents_after_drawing = display_.presents() - before;
        int16_t x, y;
        uint16_t buttons;
        mouse::read(x, y, buttons);  // the pointer loop's read shows the frame
    });
    EXPECT_EQ(presents_after_drawing, 0);
    // Bar i covers column i in colour i % 16, so column 499 must show 3.
    EXPECT_EQ(display_.frame_pixel(499, 100), 499 % 16);
}

// A program that draws and then polls the keyboard never asks for a frame; the poll reaches the
// graphics input source, which presents before it looks for keys.
TEST_F(GraphicsTest, AKeyPollShowsTheFrame) {
    Run([&] {
        EnterGraphics();
        bgi::setfillstyle(bgi::kSolidFill, 6);
        bgi::bar(0, 0, 639, 479);
        (void)keyboard::keypressed();
    });
    EXPECT_EQ(display_.frame_pixel(320, 240), 6);
}

TEST(TileSet, MarkedTilesAsFewRectangles) {
    using platform::PixelRect;
    struct Case {
        const char* name;
        std::function<void(platform::TileSet&)> mark;
        std::vector<PixelRect> rects;
    };
    // Tiles are 16 by 16 pixels, and marks widen to whole tiles: pixel (17,33) lies in tile (1,2),
    // whose corner is (16,32). A bar from (15,15) to (32,40) touches tiles 0 to 2 both ways,
    // giving 48 by 48. Marks are clipped first, so 470 to 900 leaves just the last tile row, from
    // 464.
    const Case cases[] = {
        {"nothing", [](platform::TileSet&) {}, {}},
        {"one pixel", [](platform::TileSet& t) { t.Mark(17, 33); }, {{16, 32, 16, 16}}},
        {"off the screen", [](platform::TileSet& t) { t.Mark(640, 0), t.Mark(-1, 5); }, {}},
        {"a bar across tile edges: one rectangle",
         [](platform::TileSet& t) { t.Mark(15, 15, 32, 40); },
         {{0, 0, 48, 48}}},
        {"clipped to the screen",
         [](platform::TileSet& t) { t.Mark(-50, 470, 700, 900); },
         {{0, 464, 640, 16}}},
        {"everything", [](platform::TileSet& t) { t.MarkAll(); }, {{0, 0, 640, 480}}},
        {"two runs in a row, the one below of other columns",
         [](platform::TileSet& t) {
             // Tile row 0 holds column 0 and columns 4 to 5; row 1 holds columns 0 to 1 and again
             // 4 to 5. Runs merge downwards when their columns match, so the right one becomes 32
             // by 32 while the left one stays two rectangles.
             t.Mark(0, 0, 15, 15);
             t.Mark(64, 0, 95, 31);
             t.Mark(0, 16, 31, 16);
         },
         {{0, 0, 16, 16}, {64, 0, 32, 32}, {0, 16, 32, 16}}},
        {"the pointer's 11x16 at a tile corner",
         [](platform::TileSet& t) {
             // Given as position and size: x runs from 10 to 20 and y from 10 to 25, crossing the
             // tile edge at 16 both ways, so four tiles are marked.
             t.Mark({10, 10, 11, 16});
         },
         {{0, 0, 32, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TileSet tiles;
        c.mark(tiles);
        EXPECT_EQ(tiles.Rects(), c.rects);
        // Sync relies on Empty to skip a presentation, so it has to agree with the list of
        // rectangles.
        EXPECT_EQ(tiles.Empty(), c.rects.empty());
    }
}

// Too few tiles would leave stale pixels on the display, too many would cost needless copying, so
// the reported set must match exactly. The bar at 100..120 by 100..110 widens to 96..127 by
// 96..111; two default characters at (300,200) end at (315,207) and so fill tiles from (288,192)
// to (319,207).
TEST_F(GraphicsTest, TheDisplayIsToldOnlyTheTilesDrawnOn) {
    using platform::TileSet;
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::function<void(TileSet&)> tiles;
    };
    const Case cases[] = {
        {"a bar", [] { bgi::bar(100, 100, 120, 110); },
         [](TileSet& t) { t.Mark(96, 96, 127, 111); }},
        {"a bar off the screen's corner", [] { bgi::bar(630, 470, 700, 500); },
         [](TileSet& t) { t.Mark(624, 464, 639, 479); }},
        {"text in the default font", [] { bgi::outtextxy(300, 200, "Ab"); },
         [](TileSet& t) { t.Mark(288, 192, 319, 207); }},
        {"stroked text: only where its strokes are",
         [] {
             bgi::settextstyle(bgi::kSmallFont, bgi::kHorizontal, 7);
             bgi::outtextxy(2, 2, "i");
         },
         [](TileSet& t) { t.Mark(0, 0, 15, 31); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileSet touched, expected;
        // Starts false so that a run that ends early cannot pass for a matching frame.
        bool same = false;
        Run([&] {
            EnterGraphics();
            int16_t x, y;
            uint16_t buttons;
            // Flushes whatever is still pending, so that the second read reports the tiles of this
            // case's drawing alone.
            mouse::read(x, y, buttons);
            bgi::setfillstyle(bgi::kSolidFill, 12);
            bgi::setcolor(14);
            c.draw();
            mouse::read(x, y, buttons);
            touched = display_.last_touched();
            same = true;
            // Compares the whole screen, not just the marked tiles, so a pixel changed outside
            // them would be noticed.
            for (int py = 0; py < 480; ++py)
                for (int px = 0; px < 640; ++px)
                    same &= display_.frame_pixel(px, py) == bgi::pixel(px, py);
        });
        c.tiles(expected);
        EXPECT_EQ(touched.Rects(), expected.Rects());
        EXPECT_TRUE(same) << "the display's frame differs from the framebuffer";
    }
}

}  // namespace
