/*
 * Drives the sixel display against a fake terminal that decodes the images it is sent, and
 * compares the decoded screen with the frame pixel by pixel. A frame goes from Session::Present
 * through the display into TestTerminal::Write, which feeds the decoder; Differences then looks at
 * the result. Pointer reports go the other way: Send queues them, ReadReports hands them over, and
 * ReadPointer gives the reading the tests check. The terminal's answers must be set before Open,
 * since they are queued when the query arrives. Time moves only when the clock is looked at, so
 * waits cost no real time.
 */
#include "platform/term/sixel_display.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/graphics/paint.h"
#include "platform/term/sixel_test_terminal.h"

namespace {

using platform::PixelRect;
using platform::Rgb;
using std::chrono::milliseconds;
using term::Report;

TEST(SixelLayout, LargestWholeFractionAboveTheLastRow) {
    struct Case {
        int columns, rows, cell_width, cell_height;
        // Empty where LayoutSixel should find no layout at all.
        std::optional<int> divisor;
    } const cases[] = {
        {100, 40, 8, 17, 1},  // 800x663 above the last row
        {80, 25, 8, 20, 1},   // 640x480 exactly
        {80, 25, 8, 19, 2},   // 456 rows above the last: half
        {80, 25, 8, 16, 2},   //
        {79, 40, 8, 17, 2},   // one column short
        {40, 12, 8, 16, 3},   // 320x176: 213x160
        {10, 5, 8, 16, 8},    // 80x64: an eighth
        {9, 5, 8, 16, {}},    // not even that
        {80, 25, 0, 0, {}},   // cells of unknown size
        {80, 1, 8, 600, {}},  // no row above the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " cells of "
                                        << c.cell_width << "x" << c.cell_height);
        const auto layout = term::LayoutSixel(c.columns, c.rows, c.cell_width, c.cell_height);
        // An assertion, not an expectation: past the next line both optionals are dereferenced.
        ASSERT_EQ(layout.has_value(), c.divisor.has_value());
        if (!layout) continue;
        EXPECT_EQ(layout->divisor, *c.divisor);
        // Whole-number division, so a third of 640 is 213, with the remainder dropped.
        EXPECT_EQ(layout->width, 640 / *c.divisor);
        EXPECT_EQ(layout->height, 480 / *c.divisor);
    }
}

class TestClock : public platform::Clock {
public:
    void Delay(int) override {}
    daytime::TimeOfDay Now() override { return {}; }
    // Each look a frame interval later: every frame due is shown.
    std::chrono::nanoseconds MonotonicNow() override { return now_ += milliseconds{17}; }
    // Public so that a test can read the time without moving it on, as MonotonicNow would.
    std::chrono::nanoseconds now_{0};
};

// A terminal that answers as configured, shows what it is sent on a decoded
// screen, and reports the pointer as the test says.
class TestTerminal : public term::GraphicsTerminal {
public:
    // The pixel size is a whole number of cells: 100x40 cells of 8x17 make 800x680.
    TestTerminal(int columns, int rows, int cell_width, int cell_height)
        : size_{columns, rows, columns * cell_width, rows * cell_height},
          screen_(columns, rows, cell_width, cell_height) {}

    void Write(std::string_view bytes) override {
        const std::string text(bytes);
        sent_ += text;
        // The device attributes query sets off all the configured answers at once, behind any
        // reports already queued. It is found only when it lies whole within one Write.
        if (text.find("\x1b[c") != std::string::npos)
            queue_.insert(queue_.end(), answers_.begin(), answers_.end());
        // Decoding errors gather here instead of failing at once; a test checks that errors_ is
        // still empty.
        if (std::string error = screen_.Feed(text); !error.empty()) errors_ += error + "; ";
    }
    term::TerminalSize Size() override { return size_; }
    // Never waits: whatever is queued comes out in one batch, and an empty batch stands for a
    // terminal that stayed silent for the whole timeout.
    std::vector<Report> ReadReports(milliseconds) override {
        std::vector<Report> out(queue_.begin(), queue_.end());
        queue_.clear();
        return out;
    }
    void PollKeys(platform::KeyBuffer&, milliseconds) override {}
    // Only keeps the two strings for the tests to inspect; enter is neither decoded nor counted
    // among the sent bytes.
    void HideText(const char* leave, const char* enter) override {
        leave_ = leave;
        enter_ = enter;
    }
    void ShowText() override {
        Write(leave_);
        shown_text_ = true;
    }
    bool TakeGraphicsLost() override { return false; }

    void Answer(std::vector<Report> answers) { answers_ = std::move(answers); }
    void Send(Report r) { queue_.push_back(r); }
    // The bytes sent since the last call.
    std::string TakeSent() { return std::exchange(sent_, {}); }

    term::TerminalSize size_;
    sixel_test::Screen screen_;
    std::string errors_;
    std::string leave_, enter_;
    bool shown_text_ = false;

private:
    std::vector<Report> answers_;
    std::deque<Report> queue_;
    std::string sent_;
};

Report R(Report::Kind kind, std::vector<int> params) {
    Report r{kind};
    for (int p : params) r.params[r.count++] = p;
    return r;
}
// A 4 among the device attributes after the first means sixel graphics.
const Report kSixelTerminal = R(Report::kDeviceAttributes, {63, 1, 2, 4, 6, 9});
// State 2 says that mode 1016, pixel positions for the mouse, is known but switched off, so it can
// be turned on; state 0 would mean it is unknown.
const Report kPixelMouse = R(Report::kModeState, {1016, 2});

const platform::Palette kPalette = {{{0, 0, 0},
                                     {0, 0, 170},
                                     {0, 170, 0},
                                     {0, 170, 170},
                                     {170, 0, 0},
                                     {170, 0, 170},
                                     {170, 85, 0},
                                     {170, 170, 170},
                                     {85, 85, 85},
                                     {85, 85, 255},
                                     {85, 255, 85},
                                     {85, 255, 255},
                                     {255, 85, 85},
                                     {255, 85, 255},
                                     {255, 255, 85},
                                     {255, 255, 255}}};

// Squares of every colour on light blue, a status bar on top.
std::vector<uint8_t> Scene() {
    std::vector<uint8_t> frame(640 * 480, 9);
    for (int y = 0; y < 38; ++y) std::fill_n(frame.begin() + y * 640, 640, 0);
    for (int i = 0; i < 60; ++i) {
        // The largest x0 is 589 and the largest y0 439, so a 45x37 square ends by column 633 and
        // row 475, inside the frame, and none reaches up into the status bar.
        const int x0 = (i * 97) % 590, y0 = 40 + (i * 53) % 400, color = i % 16;
        for (int y = y0; y < y0 + 37; ++y)
            for (int x = x0; x < x0 + 45; ++x) frame[y * 640 + x] = static_cast<uint8_t>(color);
    }
    return frame;
}

// The screen pixel (x, y) as the terminal should show it: the frame's colour,
// or the arrow's with its tip at `pointer`.
std::array<int, 3> Expected(const std::vector<uint8_t>& frame, int x, int y,
                            std::optional<graphics::Point> pointer) {
    if (pointer) {
        // The offset from the tip, which is the shape's element [0][0]. Characters other than '#'
        // and '+' are see-through and fall to the frame's colour below.
        const int ax = x - pointer->x, ay = y - pointer->y;
        if (ax >= 0 && ay >= 0 && ax < graphics::kPointerColumns && ay < graphics::kPointerRows) {
            const char c = graphics::kPointerShape[ay][ax];
            if (c == '#') return sixel_test::Percent({0, 0, 0});
            if (c == '+') return sixel_test::Percent({255, 255, 255});
        }
    }
    // Compared in sixel's 0..100 scale, because that is how colours reach the terminal; 170
    // arrives as 67.
    return sixel_test::Percent(kPalette[frame[static_cast<size_t>(y * 640 + x)]]);
}

// Where the terminal differs from the frame at 1/divisor; empty when nowhere.
std::string Differences(const TestTerminal& t, const std::vector<uint8_t>& frame, int divisor,
                        std::optional<graphics::Point> pointer = {}) {
    for (int y = 0; y < 480 / divisor; ++y)
        for (int x = 0; x < 640 / divisor; ++x) {
            // Reduced screens take one pixel out of each divisor x divisor block, without
            // averaging: at 1/2, terminal pixel (10, 20) must show frame pixel (20, 40).
            const auto want = Expected(frame, x * divisor, y * divisor, pointer);
            const auto got = t.screen_.At(x, y);
            if (got != want)
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(got[0]) + "," + std::to_string(got[1]) + "," +
                       std::to_string(got[2]);
        }
    return "";
}

// The display holds on to the terminal it is made with, so terminal is declared first: it is built
// before the display and destroyed after it.
struct Session {
    TestClock clock;
    TestTerminal terminal;
    std::unique_ptr<platform::Display> display;
    std::vector<uint8_t> frame = Scene();
    platform::TileSet touched;

    Session(int columns, int rows, int cw, int ch, std::vector<Report> answers)
        : terminal(columns, rows, cw, ch), display(term::MakeSixelDisplay(terminal)) {
        // Set after the display is made but before a test calls Open, which is where the query is
        // expected.
        terminal.Answer(std::move(answers));
    }
    void Present(bool pointer) {
        display->Present({frame.data(), kPalette, touched, pointer});
        // Each Present thus passes on only the tiles marked since the one before.
        touched.Clear();
    }
};

TEST(SixelDisplay, ShowsTheFrameWholeThenOnlyWhatChanged) {
    for (int divisor : {1, 2}) {
        SCOPED_TRACE(divisor == 1 ? "1x" : "half");
        // 100x40 cells of 8x17 leave 800x663 pixels, enough for 1x; 80x25 of 8x16 leave 640x384,
        // enough only for half.
        Session run(divisor == 1 ? 100 : 80, divisor == 1 ? 40 : 25, 8, divisor == 1 ? 17 : 16,
                    {kSixelTerminal});
        ASSERT_TRUE(run.display->Open(run.clock)) << run.display->OpenFailure();
        run.touched.MarkAll();
        run.Present(false);
        run.display->ReadPointer();
        EXPECT_EQ(run.terminal.errors_, "");
        EXPECT_EQ(Differences(run.terminal, run.frame, divisor), "");
        // Drops the bytes of the whole frame, so that the next TakeSent measures the small change
        // alone.
        run.terminal.TakeSent();

        // One pixel changed: one cell's worth sent, where it belongs.
        run.frame[300 * 640 + 301] = 14;
        // At half size column 301 is not among those shown (300 and 302 are), so there the
        // expected picture stays the same and the size limit is what counts.
        run.touched.Mark(301, 300);
        run.Present(false);
        run.display->ReadPointer();
        const std::string sent = run.terminal.TakeSent();
        EXPECT_EQ(Differences(run.terminal, run.frame, divisor), "");
        EXPECT_LT(sent.size(), 300u) << "a 16x16 tile in a cell or two";
    }
}

TEST(SixelDisplay, PointerFromPixelReportsDrawnAndMovedWithAFewTiles) {
    // The mode's state comes ahead of the device attributes, in the order the terminal would
    // answer.
    Session run(100, 40, 8, 17, {kPixelMouse, kSixelTerminal});
    ASSERT_TRUE(run.display->Open(run.clock));
    EXPECT_NE(run.terminal.enter_.find("\x1b[?1016h"), std::string::npos);
    run.touched.MarkAll();
    run.Present(true);
    run.display->ReadPointer();
    run.terminal.TakeSent();

    // Button code 35 is 32 for motion plus 3 for no button; positions in reports count from 1.
    run.terminal.Send(R(Report::kMousePress, {35, 101, 201}));  // moved to pixel (100, 200)
    platform::PointerReading r = run.display->ReadPointer();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(r.buttons, 0);
    run.display->ReadPointer();
    run.terminal.Send(R(Report::kMousePress, {35, 107, 203}));
    run.display->ReadPointer();
    run.display->ReadPointer();  // the program back for input: the move shown
    // Covers both moves, to (100, 200) and on to (106, 202), as nothing was taken in between.
    const std::string sent = run.terminal.TakeSent();
    EXPECT_EQ(Differences(run.terminal, run.frame, 1, graphics::Point{106, 202}), "");
    EXPECT_LT(sent.size(), 3000u) << "the arrow's old and new tiles, not the screen";

    // A report ends a long wait for keys at once: the program reads the pointer.
    run.terminal.Send(R(Report::kMousePress, {35, 301, 201}));
    platform::KeyBuffer keys;
    const auto before = run.clock.now_;
    run.display->PollInput(keys, std::chrono::seconds{1});
    // Each look at the clock adds 17 ms, so at most 11 looks (187 ms) fit, far from the full
    // second.
    EXPECT_LT(run.clock.now_ - before, milliseconds{200});
    EXPECT_EQ(run.display->ReadPointer().x, 300);
    run.terminal.Send(R(Report::kMousePress, {35, 107, 203}));
    run.display->ReadPointer();

    // Left pressed, then released: a click seen even when both come at once.
    run.terminal.Send(R(Report::kMousePress, {0, 107, 203}));
    run.terminal.Send(R(Report::kMouseRelease, {0, 107, 203}));
    // The release is held back for the next reading; merged into one, the two reports would leave
    // no button down and the click would be lost.
    EXPECT_EQ(run.display->ReadPointer().buttons, 1);
    EXPECT_EQ(run.display->ReadPointer().buttons, 0);
    // The report's button code 2 is right and reads as 2, while code 0 is left and reads as 1.
    // With no further report a held button stays down.
    run.terminal.Send(R(Report::kMousePress, {2, 107, 203}));  // right, held
    EXPECT_EQ(run.display->ReadPointer().buttons, 2);
    EXPECT_EQ(run.display->ReadPointer().buttons, 2);
    run.terminal.Send(R(Report::kMouseRelease, {2, 107, 203}));
    EXPECT_EQ(run.display->ReadPointer().buttons, 0);

    // Pressed, then moved on, both read in one look: the press where it was made.
    run.terminal.Send(R(Report::kMousePress, {0, 51, 61}));
    run.terminal.Send(R(Report::kMousePress, {32, 301, 201}));  // moved, held
    r = run.display->ReadPointer();
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.buttons, 1);
    // The motion left over from the previous look, with the button still down: code 32 is motion
    // plus 0 for left.
    r = run.display->ReadPointer();
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 200);
    EXPECT_EQ(r.buttons, 1);

    run.display->Close();
    EXPECT_TRUE(run.terminal.shown_text_);
    // rfind from position 0 tests for a prefix: pixel positions, SGR form and motion tracking are
    // switched off before anything else in the string.
    EXPECT_EQ(run.terminal.leave_.rfind("\x1b[?1016l\x1b[?1006l\x1b[?1003l", 0), 0u);
}

TEST(SixelDisplay, CellReportsAtTheCellsCentreScaledToTheScreen) {
    Session run(80, 25, 8, 16, {R(Report::kModeState, {1016, 0}), kSixelTerminal});  // 1/2
    ASSERT_TRUE(run.display->Open(run.clock));
    EXPECT_EQ(run.terminal.enter_.find("1016"), std::string::npos);
    run.terminal.Send(R(Report::kMousePress, {35, 11, 5}));  // cell (10, 4)
    const platform::PointerReading r = run.display->ReadPointer();
    // Cell 10 has its centre at terminal pixel 84, screen pixel 168; row 4 has its centre at 72,
    // screen row 144.
    EXPECT_EQ(r.x, (10 * 8 + 4) * 2);
    EXPECT_EQ(r.y, (4 * 16 + 8) * 2);
    // Below the image (240 rows: 15 cells), pressed: the place stays, the button counts.
    run.terminal.Send(R(Report::kMousePress, {0, 11, 20}));
    // Row 20 is 19 from zero, with its centre at 19 * 16 + 8 = 312, past the image's 240 rows.
    const platform::PointerReading below = run.display->ReadPointer();
    EXPECT_EQ(below.y, r.y);
    EXPECT_EQ(below.buttons, 1);
}

TEST(SixelDisplay, OpenFailsWithoutSixelOrAnswer) {
    struct Case {
        const char* name;
        std::vector<Report> answers;
        const char* failure;
    } const cases[] = {
        {"no sixel among the features",
         {R(Report::kDeviceAttributes, {62, 1, 6})},
         "the terminal shows no sixel images"},
        {"no answer", {}, "the terminal did not say what it draws"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This size has room for the screen at 1x, so only the answers can make Open fail.
        Session run(100, 40, 8, 17, c.answers);
        EXPECT_FALSE(run.display->Open(run.clock));
        EXPECT_EQ(run.display->OpenFailure(), c.failure);
        // Still empty because a failed Open must not have switched the terminal to graphics.
        EXPECT_EQ(run.terminal.enter_, "");
    }
}

}  // namespace
