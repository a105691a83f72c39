// The SDL window under SDL's dummy video driver: no real window, but the
// same event handling and pointer mapping.
#include "platform/sdl/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/model/key_buffer.h"

namespace {

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto handle = graphics::MakeSdlDisplayWithStats();
        display_ = std::move(handle.display);
        stats_ = handle.stats;
        ASSERT_TRUE(display_->Open()) << SDL_GetError();
    }
    void TearDown() override { display_->Close(); }

    std::vector<uint16_t> Keys() {
        platform::KeyBuffer buffer;
        display_->PollInput(buffer, std::chrono::milliseconds{0});
        std::vector<uint16_t> words;
        while (!buffer.Empty()) words.push_back(buffer.Pop());
        return words;
    }

    std::unique_ptr<platform::Display> display_;
    graphics::SdlDisplayStats* stats_ = nullptr;
};

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Button(Uint32 type, uint8_t button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(SdlDisplayTest, KeysTypedIntoTheWindowBecomeKeyWords) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<uint16_t> words;
    };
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
    platform::KeyBuffer buffer;
    display_->PollInput(buffer, std::chrono::milliseconds{0});
    EXPECT_TRUE(buffer.BreakMarked());
    ASSERT_FALSE(buffer.Empty());
    EXPECT_EQ(buffer.Pop(), keys::kBreak);
    EXPECT_TRUE(buffer.Empty());
}

TEST_F(SdlDisplayTest, ButtonsReadAsBitsAndShortClicksAreSeen) {
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40));
    platform::PointerReading both = display_->ReadPointer();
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
    EXPECT_EQ(display_->ReadPointer().buttons, 0);
}

SDL_Event Motion(uint32_t window_id, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

TEST_F(SdlDisplayTest, PointerIsInScreenPixelsAtAnyWindowSize) {
    struct Case {
        const char* name;
        int width, height;  // window
        int x, y;           // in the window
        int16_t screen_x, screen_y;
    };
    const Case cases[] = {
        {"scale 1", 640, 480, 100, 50, 100, 50},
        {"scale 2", 1280, 960, 201, 101, 100, 50},
        {"scale 2 with borders", 1400, 1000, 60 + 20, 20 + 10, 10, 5},
        {"bottom right at scale 3", 1920, 1440, 1919, 1439, 639, 479},
    };
    SDL_Window* window = SDL_GetWindowFromID(stats_->window_id());
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(window, c.width, c.height);
        display_->ReadPointer();  // the window learns its new size
        Push(Motion(stats_->window_id(), c.x, c.y));
        platform::PointerReading r = display_->ReadPointer();
        EXPECT_EQ(r.x, c.screen_x);
        EXPECT_EQ(r.y, c.screen_y);
    }
}

TEST_F(SdlDisplayTest, PresentAndIdleReadsWork) {
    std::vector<uint8_t> frame(640 * 480, 9);
    platform::Palette palette{};
    display_->Present(frame.data(), palette, true);
    for (int i = 0; i < 3; ++i) display_->ReadPointer();  // idle: waits briefly, no hang
    SUCCEED();
}

// Sets the environment for a scope, and restores it.
class Environment {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            it->had ? setenv(it->name, it->value.c_str(), 1) : unsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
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
        Environment env;
        env.Set("DISPLAY", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("SDL_VIDEODRIVER", c.video_driver);
        auto display = graphics::MakeSdlDisplay();
        EXPECT_FALSE(display->Open());
        display->Close();
    }
}

TEST(SdlDisplay, WindowScaleIsTheLargestWholeMultipleThatFits) {
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {{640, 480, 1},   {800, 600, 1},   {1280, 1024, 2}, {1920, 1080, 2},
                          {2560, 1440, 2}, {3840, 2160, 4}, {320, 200, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(graphics::WindowScale(c.width, c.height), c.scale);
    }
}

}  // namespace
