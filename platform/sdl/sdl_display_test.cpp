// The SDL window under SDL's dummy video driver: no real window, but the
// same event handling, pointer mapping and painting of the window's surface.
#include "platform/sdl/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/system_clock.h"
#include "platform/graphics/paint.h"
#include "platform/keys.h"
#include "platform/model/key_buffer.h"

namespace {

// Drives the display through SDL's own event queue and compares what comes out: key words, pointer
// readings and the pixels of the window's surface. The fixture opens a display under the dummy
// driver and finds its SDL window by id. Tests push hand-made events, then call PollInput or
// ReadPointer, which take them in. The painting test goes through Present as well and recomputes
// each window pixel independently in Expected. Tables of cases share one window, so in several
// tests a case starts from the state the one before left. The last two tests do without the
// fixture: one clears the session variables to make Open fail, the other checks WindowScale's
// arithmetic.
class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before Open, since SDL reads the variable when its video starts. It stays set
        // in the process after the test ends.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        display_ = graphics::MakeSdlDisplay();
        ASSERT_TRUE(display_->Open(clock_)) << SDL_GetError();
        // SDL2 lists no windows; their ids count from 1 for every start of its video.
        for (uint32_t id = 1; id < 64 && window_ == nullptr; ++id)
            window_ = SDL_GetWindowFromID(id);
        // Later steps need the window to resize it, read its surface and put its id into events. A
        // fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override { display_->Close(); }

    // Takes in the events pushed so far without waiting and returns their key words in order. The
    // buffer is new at each call, so words from one case cannot leak into the next. Its break mark
    // is lost with it.
    std::vector<uint16_t> Keys() {
        platform::KeyBuffer buffer;
        display_->PollInput(buffer, std::chrono::milliseconds{0});
        std::vector<uint16_t> words;
        while (!buffer.Empty()) words.push_back(buffer.Pop());
        return words;
    }

    platform::SystemClock clock_;  // real time, as the window's waits take it
    std::unique_ptr<platform::Display> display_;
    // Borrowed: the window belongs to display_ and must not be used after Close.
    SDL_Window* window_ = nullptr;
};

// Takes a copy because SDL_PushEvent wants a pointer it may write through. A result of 1 means
// queued; 0 means an event filter dropped it. The ASSERT returns from Push alone, so the calling
// test goes on after a failure.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies one byte less than the array holds; the zeroed event then keeps its terminator.
    // Longer text would be cut, possibly inside a UTF-8 sequence.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// Sets the key symbol and modifiers but leaves the scancode at 0, so the expected words have to
// follow from the symbol.
SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// Serves presses and releases alike. The event's state field stays 0, so the type alone tells the
// two apart.
SDL_Event Button(Uint32 type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(uint32_t window_id, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

TEST_F(SdlDisplayTest, KeysTypedIntoTheWindowBecomeKeyWords) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<uint16_t> words;
    };
    // The euro sign and the emoji take seven bytes together but give two words: one per character,
    // not per byte. A letter key, or keypad 8 with NumLock on, gives nothing on key-down because
    // SDL reports its character in a separate text event; a word from both would type it twice.
    // With Ctrl and Alt both held, Alt decides.
    const Case cases[] = {
        {"a letter", Text("a"), {keys::ForCharacter('a')}},
        {"two characters at once", Text("A1"), {keys::ForCharacter('A'), keys::ForCharacter('1')}},
        {"a code page 437 letter", Text("\xc3\xa9"), {keys::ForCharacter(0x82)}},  // e acute
        {"no code page 437 form: a key without a character",
         Text("\xe2\x82\xac\xf0\x9f\x98\x80"),  // euro sign, an emoji
         {keys::kWithoutCharacter, keys::kWithoutCharacter}},
        {"Enter", KeyDown(SDLK_RETURN), {keys::kEnter}},
        {"Esc", KeyDown(SDLK_ESCAPE), {keys::kEsc}},
        {"F1", KeyDown(SDLK_F1), {keys::kF1}},
        {"cursor up", KeyDown(SDLK_UP), {keys::kUp}},
        {"Ctrl-A", KeyDown(SDLK_a, KMOD_LCTRL), {keys::Ctrl('A')}},
        {"Alt-X", KeyDown(SDLK_x, KMOD_LALT), {keys::Alt('X')}},
        {"Alt-1", KeyDown(SDLK_1, KMOD_LALT), {keys::Word(0x78, 0)}},
        {"Alt-=", KeyDown(SDLK_EQUALS, KMOD_LALT), {keys::Word(0x83, 0)}},
        {"Alt-Space", KeyDown(SDLK_SPACE, KMOD_LALT), {keys::Word(0x39, 0)}},
        {"Alt-[", KeyDown(SDLK_LEFTBRACKET, KMOD_LALT), {keys::Word(0x1A, 0)}},
        {"Alt-.", KeyDown(SDLK_PERIOD, KMOD_LALT), {keys::Word(0x34, 0)}},
        {"Ctrl-Alt-A: Alt-A", KeyDown(SDLK_a, KMOD_LALT | KMOD_LCTRL), {keys::Alt('A')}},
        {"Shift-Tab", KeyDown(SDLK_TAB, KMOD_LSHIFT), {keys::kShiftTab}},
        {"Alt-Enter", KeyDown(SDLK_RETURN, KMOD_LALT), {keys::Word(0x1C, 0)}},
        {"Alt-Backspace", KeyDown(SDLK_BACKSPACE, KMOD_LALT), {keys::Word(0x0E, 0)}},
        {"Alt-Tab", KeyDown(SDLK_TAB, KMOD_LALT), {keys::Word(0xA5, 0)}},
        {"keypad 8, NumLock off: cursor up", KeyDown(SDLK_KP_8), {keys::kUp}},
        {"keypad point, NumLock off: Delete", KeyDown(SDLK_KP_PERIOD), {keys::kDelete}},
        {"keypad 8, NumLock on: its text only", KeyDown(SDLK_KP_8, KMOD_NUM), {}},
        {"a letter key gives its text only", KeyDown(SDLK_a), {}},
        {"window closed", SDL_Event{SDL_QUIT}, {keys::kEsc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Push(c.event);
        EXPECT_EQ(Keys(), c.words);
    }
}

TEST_F(SdlDisplayTest, CtrlCInTheWindowIsCtrlBreak) {
    Push(KeyDown(SDLK_c, KMOD_RCTRL));
    // Uses its own buffer instead of Keys(), which would throw the break mark away.
    platform::KeyBuffer buffer;
    display_->PollInput(buffer, std::chrono::milliseconds{0});
    EXPECT_TRUE(buffer.BreakMarked());
    // Fatal, so that Pop is not called on an empty buffer.
    ASSERT_FALSE(buffer.Empty());
    EXPECT_EQ(buffer.Pop(), keys::kBreak);
    EXPECT_TRUE(buffer.Empty());
}

TEST_F(SdlDisplayTest, ButtonsReadAsBitsAndShortClicksAreSeen) {
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40));
    platform::PointerReading both = display_->ReadPointer();
    // Left is 1, right 2 and middle 4, so left and right together read 3. SDL numbers middle 2 and
    // right 3, so the bits do not follow SDL's button numbers.
    EXPECT_EQ(both.buttons, 3);
    EXPECT_EQ(both.x, 30);
    EXPECT_EQ(both.y, 40);
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40));
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 30, 40));
    EXPECT_EQ(display_->ReadPointer().buttons, 0);
    // Pressed and released between two reads: one read sees it pressed.
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2));
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2));
    EXPECT_EQ(display_->ReadPointer().buttons, 4);
    // The release was held back by one read, not lost: with no new event the second read gives 0.
    EXPECT_EQ(display_->ReadPointer().buttons, 0);
}

// A click and a move taken in one look at the events (the program was slow to
// read): the press is read where it was made, then the pointer where it went.
TEST_F(SdlDisplayTest, APressIsReadWhereItWasMade) {
    const uint32_t window = SDL_GetWindowID(window_);
    auto reading = [](int16_t x, int16_t y, uint8_t buttons) {
        return platform::PointerReading{x, y, buttons};
    };
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<platform::PointerReading> readings;
    };
    // The order matters: the second case releases the button the first left down. In the last case
    // the two presses merge into one reading at the first press, (100, 200) with 3. The releases
    // merge at the last one, (301, 20) with 0, and the move between them gets no reading of its
    // own.
    const Case cases[] = {
        {"pressed, then moved",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), Motion(window, 300, 20)},
         {reading(100, 200, 1), reading(300, 20, 1)}},
        {"let go where it went",
         {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 20)},
         {reading(300, 20, 0)}},
        {"clicked, then moved",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 200),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 110, 200), Motion(window, 300, 20)},
         {reading(100, 200, 2), reading(110, 200, 0), reading(300, 20, 0)}},
        {"two clicks, each seen",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 500, 400),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 500, 400), Motion(window, 0, 0)},
         {reading(100, 200, 1), reading(100, 200, 0), reading(500, 400, 1), reading(500, 400, 0),
          reading(0, 0, 0)}},
        {"both buttons pressed, moved, both let go: one press, one release",
         {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 101, 200), Motion(window, 300, 20),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 300, 20),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 301, 20)},
         {reading(100, 200, 3), reading(301, 20, 0)}},
    };
    auto same = [](const platform::PointerReading& a, const platform::PointerReading& b) {
        return a.x == b.x && a.y == b.y && a.buttons == b.buttons;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queues the whole case before the first read, so that the display finds the events
        // together.
        for (const SDL_Event& e : c.events) Push(e);
        // Reads exactly as often as the case lists. A reading too many would turn up as the first
        // one of the next case.
        for (const platform::PointerReading& want : c.readings) {
            const platform::PointerReading r = display_->ReadPointer();
            EXPECT_TRUE(same(r, want))
                << "read (" << r.x << ", " << r.y << ") " << int{r.buttons} << ", want (" << want.x
                << ", " << want.y << ") " << int{want.buttons};
        }
    }
}

TEST_F(SdlDisplayTest, PointerIsInScreenPixelsAtAnyWindowSize) {
    struct Case {
        const char* name;
        int width, height;  // window
        int x, y;           // in the window
        int16_t screen_x, screen_y;
    };
    // At 1400x1000 the scale is 2 and the picture 1280x960, which leaves borders of 60 and 20.
    // Window point (80, 30) is then (20, 10) inside the picture, screen pixel (10, 5). At scale 3,
    // 1919 / 3 gives 639 and 1439 / 3 gives 479, the last column and row.
    const Case cases[] = {
        {"scale 1", 640, 480, 100, 50, 100, 50},
        {"scale 2", 1280, 960, 201, 101, 100, 50},
        {"scale 2 with borders", 1400, 1000, 60 + 20, 20 + 10, 10, 5},
        {"bottom right at scale 3", 1920, 1440, 1919, 1439, 639, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(window_, c.width, c.height);
        display_->ReadPointer();  // the window learns its new size
        // Sent after the read above, so the position is converted with the new scale and borders.
        Push(Motion(SDL_GetWindowID(window_), c.x, c.y));
        platform::PointerReading r = display_->ReadPointer();
        EXPECT_EQ(r.x, c.screen_x);
        EXPECT_EQ(r.y, c.screen_y);
    }
}

// What the window should show: the screen at the largest whole scale that
// fits, centred on black, with the arrow at `pointer` (screen pixels).
uint32_t Expected(const SDL_Surface* s, int wx, int wy, const std::vector<uint8_t>& frame,
                  const platform::Palette& palette, std::optional<graphics::Point> pointer) {
    const int scale = std::max(1, std::min(s->w / 640, s->h / 480));
    // Negative when the window is smaller than the screen: 600x400 gives -20 and -40, so the
    // window shows columns 20 to 619 and rows 40 to 439.
    const int ox = (s->w - 640 * scale) / 2, oy = (s->h - 480 * scale) / 2;
    // Points left of or above the picture are caught before dividing, because integer division
    // rounds towards zero. With a border of 60 at scale 2, window column 59 would give -1 / 2 = 0
    // and pass for screen column 0.
    const int x = wx - ox < 0 ? -1 : (wx - ox) / scale, y = wy - oy < 0 ? -1 : (wy - oy) / scale;
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return SDL_MapRGB(s->format, 0, 0, 0);
    if (pointer) {
        const int dx = x - pointer->x, dy = y - pointer->y;
        if (dx >= 0 && dy >= 0 && dx < graphics::kPointerColumns && dy < graphics::kPointerRows) {
            // The pointer's position is the top left cell of the shape. '#' is black and '+'
            // white; any other character lets the frame show through.
            const char c = graphics::kPointerShape[dy][dx];
            if (c == '#') return SDL_MapRGB(s->format, 0, 0, 0);
            if (c == '+') return SDL_MapRGB(s->format, 255, 255, 255);
        }
    }
    const platform::Rgb c = palette[frame[static_cast<size_t>(y * 640 + x)]];
    return SDL_MapRGB(s->format, c.r, c.g, c.b);
}

// The first window pixel that differs from the expected picture, as text.
std::string FirstDifference(SDL_Window* window, const std::vector<uint8_t>& frame,
                            const platform::Palette& palette,
                            std::optional<graphics::Point> pointer) {
    // Fetched anew at each call, since a resize makes the earlier surface invalid.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    // The comparison below reads each pixel as a uint32_t, which needs four bytes per pixel.
    if (s == nullptr || s->format->BytesPerPixel != 4) return "no 32-bit surface";
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes and may exceed the width of a row, so the step is made on a byte
        // pointer before the cast.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const uint32_t want = Expected(s, x, y, frame, palette, pointer);
            if (row[x] != want) {
                return "window pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       std::to_string(row[x]) + ", not " + std::to_string(want);
            }
        }
    }
    return "";
}

TEST_F(SdlDisplayTest, ShowsEveryChangeWhateverPartsItPaints) {
    platform::Palette palette{};
    // Sixteen different colours, none of them black: entry 0 is (0, 255, 0). A wrong index or a
    // border in the wrong place therefore shows up as a difference.
    for (size_t i = 0; i < 16; ++i) {
        palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 8),
                      static_cast<uint8_t>(i * 5)};
    }
    std::vector<uint8_t> frame(640 * 480);
    uint32_t seed = 1;
    // The top four bits give 0 to 15, the range of the palette filled above. The fixed seed makes
    // the same picture at each run.
    for (uint8_t& p : frame) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 28);
    std::optional<graphics::Point> pointer;  // where the arrow should be
    bool visible = true;

    // Draws into the frame and reports just that rectangle as touched, both corners included. The
    // display has to repaint from the tiles, as it is not told which pixels changed.
    auto bar = [&](int x1, int y1, int x2, int y2, uint8_t color) {
        platform::TileSet touched;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) frame[static_cast<size_t>(y * 640 + x)] = color;
        touched.Mark(x1, y1, x2, y2);
        display_->Present({frame.data(), palette, touched, visible});
    };
    auto crossing = [&](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(window_);
        Push(e);
    };
    // Inverts the mapping in Expected and aims at the middle of the scaled pixel. With a border of
    // 60 at scale 2, x = 5 becomes 60 + 10 + 1 = 71, and (71 - 60) / 2 is 5 again. It sends an
    // enter event first because an earlier step may have left the window.
    auto point_at = [&](int x, int y) {  // a screen pixel, through the window
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const int scale = std::max(1, std::min(w / 640, h / 480));
        crossing(SDL_WINDOWEVENT_ENTER);
        Push(Motion(SDL_GetWindowID(window_), (w - 640 * scale) / 2 + x * scale + scale / 2,
                    (h - 480 * scale) / 2 + y * scale + scale / 2));
        pointer = graphics::Point{x, y};
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Steps build on each other's frame, pointer, visibility and window size, so they cannot be
    // reordered freely. The last bar covers columns 600 to 639 and rows 400 to 479; in the 600x400
    // window the part up to column 619 and row 439 is in view.
    const Step steps[] = {
        {"the first frame, the pointer over it",
         [&] {
             platform::TileSet all;
             all.MarkAll();
             point_at(100, 50);
             display_->Present({frame.data(), palette, all, visible});
         }},
        {"a bar across tiles", [&] { bar(30, 20, 75, 40, 3); }},
        {"a bar under the pointer", [&] { bar(95, 45, 105, 60, 12); }},
        {"touched but unchanged", [&] { bar(30, 20, 75, 40, 3); }},
        {"the pointer moved", [&] { point_at(400, 300); }},
        {"the pointer at the bottom-right corner", [&] { point_at(639, 479); }},
        {"the pointer gone from the window",
         [&] {
             crossing(SDL_WINDOWEVENT_LEAVE);
             pointer.reset();
         }},
        {"the pointer back", [&] { point_at(5, 5); }},
        {"the pointer hidden",
         [&] {
             visible = false;
             pointer.reset();
             // No tile is touched, so erasing the arrow must follow from the visibility alone.
             display_->Present({frame.data(), palette, platform::TileSet{}, visible});
         }},
        {"a larger window: scale 2 with borders", [&] { SDL_SetWindowSize(window_, 1400, 1000); }},
        {"shown again when exposed",
         [&] {
             SDL_Surface* s = SDL_GetWindowSurface(window_);
             // Spoils the surface with a colour found neither in the palette's sixteen entries nor
             // in the border, so that a full repaint is needed to pass.
             SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 1, 2, 3));
             crossing(SDL_WINDOWEVENT_EXPOSED);
         }},
        {"a window smaller than the screen", [&] { SDL_SetWindowSize(window_, 600, 400); }},
        {"a bar at its edge", [&] { bar(600, 400, 639, 479, 7); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Reads idle for a frame interval or a few: the display shows what is due.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{5};
        std::string difference;
        // Nothing else drives the painting here: the reads give the display its chance to draw.
        // The loop ends at the first match, and a step that never matches fails with the last
        // difference found.
        do {
            display_->ReadPointer();
            difference = FirstDifference(window_, frame, palette, pointer);
        } while (!difference.empty() && std::chrono::steady_clock::now() < end);
        EXPECT_EQ(difference, "") << "after 5 s of pointer reads";
    }
}

// Sets the environment for a scope, and restores it.
class Environment {
public:
    // A null value removes the variable. The name is kept as a pointer and must outlive this
    // object; the old value is copied, since changing the environment may invalidate what getenv
    // returned.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() {
        // Goes backwards so that a variable set twice ends with the value it had before the first
        // Set.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->had ? setenv(it->name, it->value.c_str(), 1) : unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        // Tells a variable that was unset from one that was set but empty.
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(SdlDisplay, OpenFailsWithoutASessionToShowIn) {
    struct Case {
        const char* name;
        const char* video_driver;  // SDL_VIDEODRIVER, nullptr: unset
    };
    // Without a session SDL would fall back to a driver that shows nothing.
    for (const Case& c : {Case{"no X11 or Wayland session", nullptr},
                          Case{"unknown video driver", "no-such-driver"}}) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case starts from the restored environment. Declared before
        // the display, it is destroyed after it.
        Environment env;
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        // Set in both cases, because a fixture test run earlier in the same process leaves the
        // dummy driver chosen, and Open would succeed with it.
        env.Set("SDL_VIDEODRIVER", c.video_driver);
        auto display = graphics::MakeSdlDisplay();
        platform::SystemClock clock;
        EXPECT_FALSE(display->Open(clock));
        // Close has to cope with a display that never opened, as in the fixture's TearDown after a
        // failed Open.
        display->Close();
    }
}

TEST(SdlDisplay, WindowScaleIsTheLargestWholeMultipleThatFits) {
    struct Case {
        int width, height, scale;
    };
    // 1920x1080 would fit three times across but only twice down, so the scale is 2. 2560x1440 is
    // exactly three times 480 high, yet gives 2, because a title bar would have no room. 320x200
    // is too small even for one and still gives 1.
    const Case cases[] = {{640, 480, 1},   {800, 600, 1},   {1280, 1024, 2}, {1920, 1080, 2},
                          {2560, 1440, 2}, {3840, 2160, 4}, {320, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(graphics::WindowScale(c.width, c.height), c.scale);
    }
}

}  // namespace
