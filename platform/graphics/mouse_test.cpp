/*
 * Runs small graphics programs against a scripted display and checks what the mouse calls make of
 * it. Pointer moves and key presses are queued on display_ first; the lambda given to Run then
 * acts as the program, entering graphics mode before it reads. Results are captured in locals and
 * compared after Run returns, together with the exit code where the script is meant to run out.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bgi.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "tests/support/graphics_fixture.h"

namespace {

using graphics::testing::GraphicsTest;

void EnterGraphics() {
    int driver = bgi::kVga, mode = bgi::kVgaHi;
    bgi::initgraph(driver, mode, "");
    // A failed ASSERT returns from this helper only, so the calling lambda still goes on.
    ASSERT_EQ(bgi::graphresult(), bgi::kOk);
}

platform::PointerReading Read() {
    platform::PointerReading r;
    uint16_t buttons = 0;
    mouse::read(r.x, r.y, buttons);
    // mouse::read widens the buttons from a PointerReading, so narrowing them back loses nothing.
    r.buttons = static_cast<uint8_t>(buttons);
    return r;
}

TEST_F(GraphicsTest, PointerVisibilityFollowsTheDriversCounter) {
    struct Case {
        const char* name;
        const char* calls;  // 's' show, 'h' hide
        bool visible;
    };
    // The counter starts at -1 and shows only at 0. "shs" goes 0, -1, 0 and ends visible; "hhs"
    // goes -2, -3, -2 and stays hidden; in "ssh" the second show leaves 0 alone, so one hide is
    // enough to reach -1.
    const Case cases[] = {
        {"hidden at start", "", false},
        {"shown once", "s", true},
        {"hide and show around a repaint", "shs", true},
        {"hidden twice needs two shows", "hhs", false},
        {"shows beyond visible do not count", "ssh", false},
        {"last hide of the run", "sh", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run([&] {
            EnterGraphics();
            for (const char* p = c.calls; *p != '\0'; ++p)
                *p == 's' ? mouse::show() : mouse::hide();
            Read();  // the display is told at the next read
        });
        EXPECT_EQ(display_.pointer_visible(), c.visible);
    }
}

TEST_F(GraphicsTest, PointerReadingsComeFromTheDisplayInScreenPixels) {
    display_.Move(100, 200, 1);
    display_.Move(639, 479, 3);
    display_.Move(-5, 500, 4);  // beyond the screen: held at its edges
    display_.Move(7, 8, 0);
    std::vector<platform::PointerReading> got;
    Run([&] {
        EnterGraphics();
        // One read more than there are moves: the fifth must repeat the last reading, {7, 8, 0}.
        for (int i = 0; i < 5; ++i) got.push_back(Read());
    });
    const std::vector<platform::PointerReading> expected = {
        {100, 200, 1}, {639, 479, 3}, {0, 479, 4}, {7, 8, 0}, {7, 8, 0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
        EXPECT_EQ(got[i].buttons, expected[i].buttons);
    }
}

TEST_F(GraphicsTest, PointerIsDrawnOverTheFrameNotIntoIt) {
    display_.Move(10, 10);
    uint8_t under_pointer = 0xFF;
    Run([&] {
        EnterGraphics();
        bgi::setfillstyle(bgi::kSolidFill, 9);
        bgi::bar(0, 0, 639, 479);
        mouse::show();
        Read();
        // Read back while the arrow's tip lies on this very pixel, so an arrow drawn into the
        // frame would give something other than 9.
        under_pointer = bgi::pixel(10, 10);
    });
    EXPECT_EQ(under_pointer, 9);
    EXPECT_EQ(display_.frame_pixel(10, 10), 9);
    EXPECT_TRUE(display_.pointer_visible());
}

TEST_F(GraphicsTest, KeysTypedIntoTheDisplayReachTheKeyboard) {
    display_.Move(0, 0);
    display_.PressAt(std::chrono::milliseconds{25}, keys::ForCharacter('q'));
    display_.PressAt(std::chrono::milliseconds{25}, keys::kUp);
    // Stays -1 unless the polling loop sees the key.
    int64_t arrived_at = -1;
    std::vector<int> codes;
    int code = Run([&] {
        EnterGraphics();
        while (!keyboard::keypressed()) Read();
        arrived_at = backend_.now_ms();
        // 'q' takes one readkey, the Up key two: 0 and then its scan code 0x48.
        codes.push_back(keyboard::readkey());
        codes.push_back(keyboard::readkey());
        codes.push_back(keyboard::readkey());
        keyboard::readkey();  // nothing more comes: the script ends the run
    });
    EXPECT_EQ(code, platform::kScriptExhausted);
    EXPECT_EQ(arrived_at, 25);
    EXPECT_EQ(codes, (std::vector<int>{'q', 0, 0x48}));
}

TEST_F(GraphicsTest, APointerLoopPastTheScriptEnds) {
    display_.Move(5, 5);
    // No key is scripted, so the loop's own condition never ends it; the run has to stop with
    // kScriptExhausted.
    int code = Run([&] {
        EnterGraphics();
        mouse::show();
        while (!keyboard::keypressed()) Read();
    });
    EXPECT_EQ(code, platform::kScriptExhausted);
}

}  // namespace
