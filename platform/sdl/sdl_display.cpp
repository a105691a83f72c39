#include "platform/sdl/sdl_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/graphics/display_pump.h"
#include "platform/graphics/paint.h"
#include "platform/graphics/pointer_readings.h"
#include "platform/keys.h"
#include "platform/model/console_model.h"
#include "platform/model/pacing.h"
#include "platform/model/utf8.h"

namespace graphics {

int WindowScale(int usable_width, int usable_height) {
    constexpr int kTitleBar = 64;
    int scale = std::min(usable_width / platform::kGraphicsWidth,
                         (usable_height - kTitleBar) / platform::kGraphicsHeight);
    return std::max(scale, 1);
}

namespace {

constexpr int kWidth = platform::kGraphicsWidth;
constexpr int kHeight = platform::kGraphicsHeight;

// Keys without a character, as the PC keyboard gives them.
struct SpecialKey {
    SDL_Keycode sym;
    uint16_t word;
};
constexpr SpecialKey kSpecialKeys[] = {
    {SDLK_RETURN, keys::kEnter},         // Enter
    {SDLK_KP_ENTER, keys::kEnter},       // keypad Enter
    {SDLK_ESCAPE, keys::kEsc},           // Esc
    {SDLK_BACKSPACE, keys::kBackspace},  // Backspace
    {SDLK_TAB, keys::kTab},              // Tab
    {SDLK_UP, keys::kUp},                // cursor up
    {SDLK_DOWN, keys::kDown},            // cursor down
    {SDLK_LEFT, keys::kLeft},            // cursor left
    {SDLK_RIGHT, keys::kRight},          // cursor right
    {SDLK_HOME, keys::kHome},            // Home
    {SDLK_END, keys::kEnd},              // End
    {SDLK_PAGEUP, keys::kPgUp},          // Page Up
    {SDLK_PAGEDOWN, keys::kPgDn},        // Page Down
    {SDLK_INSERT, keys::kInsert},        // Insert
    {SDLK_DELETE, keys::kDelete},        // Delete
    {SDLK_F11, keys::kF11},              // F11
    {SDLK_F12, keys::kF12},              // F12
};

// The keypad with NumLock off: the cursor keys (with it on, SDL gives the digits as text).
constexpr SpecialKey kKeypadKeys[] = {
    {SDLK_KP_8, keys::kUp},           // up
    {SDLK_KP_2, keys::kDown},         // down
    {SDLK_KP_4, keys::kLeft},         // left
    {SDLK_KP_6, keys::kRight},        // right
    {SDLK_KP_7, keys::kHome},         // Home
    {SDLK_KP_1, keys::kEnd},          // End
    {SDLK_KP_9, keys::kPgUp},         // Page Up
    {SDLK_KP_3, keys::kPgDn},         // Page Down
    {SDLK_KP_0, keys::kInsert},       // Insert
    {SDLK_KP_PERIOD, keys::kDelete},  // Delete
};

// The key word of a key that types a character (Enter, Backspace and Tab
// included), as typed without modifiers; none for other keys.
std::optional<uint16_t> CharacterKey(SDL_Keycode sym) {
    if (sym == SDLK_RETURN || sym == SDLK_BACKSPACE || sym == SDLK_TAB || (sym >= 32 && sym < 127))
        return keys::ForCharacter(static_cast<uint8_t>(sym));
    if (sym < 128 || (sym & SDLK_SCANCODE_MASK) != 0) return std::nullopt;
    int code = console::FromUnicode(static_cast<char32_t>(sym));
    return code > 0 ? keys::ForCharacter(static_cast<uint8_t>(code)) : keys::kWithoutCharacter;
}

uint8_t ButtonBit(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A window needs an X11 or Wayland session, unless a video driver is asked for
// by name (SDL_VIDEODRIVER, as the tests ask for the dummy one).
bool SessionAvailable() {
    return Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

// SDL falls back to drivers that show nothing; those only when asked for.
bool DriverWanted(const char* driver) {
    if (driver == nullptr) return false;
    bool shows_nothing = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return !shows_nothing || Set("SDL_VIDEODRIVER");
}

// Where the screen lies in a window: its top-left and its whole-number scale,
// the largest that fits (at least 1), centred.
struct Layout {
    int x = 0, y = 0, scale = 1;
};

Layout LayoutFor(int width, int height) {
    const int scale = std::max(1, std::min(width / kWidth, height / kHeight));
    return {(width - kWidth * scale) / 2, (height - kHeight * scale) / 2, scale};
}

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

class SdlDisplay : public platform::Display, private DisplayPump::Device {
public:
    ~SdlDisplay() override { Close(); }

    bool Open(platform::Clock& clock) override;
    std::string OpenFailure() const override { return failure_; }
    void Close() override;
    void Present(const platform::Frame& frame) override;
    platform::PointerReading ReadPointer() override;
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override;
    void WakeOn(int fd, void (*take)()) override {
        wake_fd_ = fd;
        take_wake_ups_ = take;
    }

private:
    // DisplayPump::Device
    bool TakeInput(std::chrono::milliseconds wait) override;
    bool RenderDue() const override;
    void Render() override;
    bool HandleQueued();
    bool WaitForEvents(int wait_ms);
    bool MayHaveEvents();
    void Handle(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& key);
    void MovePointer(int window_x, int window_y, uint8_t held);
    std::optional<Point> WantedPointer() const;
    bool TakeSurface();
    void DropSurface();
    void MapColors();

    bool video_started_ = false;
    std::string failure_;
    SDL_Window* window_ = nullptr;
    int x11_connection_ = -1;         // the X server connection's descriptor, on X11
    bool unread_ = true;              // requests made since SDL last read the connection
    SDL_Surface* surface_ = nullptr;  // the window's; null: to be taken (again)
    SDL_Surface* canvas_ = nullptr;   // painted: the window's, or a 32-bit one blitted to it
    Layout layout_;                   // the screen on the surface
    Colors colors_{};                 // in the canvas's format
    ShownFrame shown_;
    bool whole_ = true;  // the whole window to paint again (always without a surface)
    std::vector<SDL_Rect> updated_;
    DisplayPump pump_{*this};
    graphics::PointerReadings pointer_;
    bool inside_ = false;  // the pointer is over the window (SDL's mouse focus)
    std::vector<platform::KeyEvent> keys_;
    int wake_fd_ = -1;  // ends a wait on X11 as events do
    void (*take_wake_ups_)() = nullptr;
};

bool SdlDisplay::Open(platform::Clock& clock) {
    if (window_ != nullptr) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the console's
    failure_ = SessionAvailable() ? "" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!failure_.empty()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return (failure_ = SDL_GetError()), false;
    video_started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!DriverWanted(driver)) {
        Close();
        // SDL's own words for the window system it passed over.
        const bool seen = SDL_VideoInit(Set("DISPLAY") ? "x11" : "wayland") == 0;
        failure_ = seen ? "SDL chose a video driver that shows nothing" : SDL_GetError();
        if (seen) SDL_VideoQuit();
        return false;
    }
    // X11 shows the window's surface from shared memory, only the rectangles
    // updated; SDL would put it in an OpenGL texture instead, drawn whole every
    // frame (in software where there is no GPU).
    if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect usable{0, 0, kWidth, kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kWidth, kHeight + 64};
    int scale = WindowScale(usable.w, usable.h);
    shown_ = ShownFrame{};  // before the surface, whose colours are of its palette
    window_ = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, kWidth * scale, kHeight * scale,
                               SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr || !TakeSurface()) {
        failure_ = SDL_GetError();
        Close();
        return false;
    }
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    x11_connection_ = SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11
                          ? ConnectionNumber(wm.info.x11.display)
                          : -1;
    unread_ = true;
    SDL_ShowCursor(SDL_DISABLE);  // the driver draws its own pointer
    SDL_StartTextInput();
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    pointer_.Reset();
    MovePointer(wx, wy, 0);
    inside_ = SDL_GetMouseFocus() == window_;
    keys_.clear();
    pump_.Open(clock);
    return true;
}

void SdlDisplay::Close() {
    DropSurface();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    x11_connection_ = -1;
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
}

// The window's surface as it is now (after a resize, a new one), all of it to paint.
bool SdlDisplay::TakeSurface() {
    DropSurface();
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    canvas_ = surface_;
    if (surface_->format->BytesPerPixel != 4) {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                 SDL_PIXELFORMAT_XRGB8888);
        if (canvas_ == nullptr) {
            surface_ = nullptr;
            return false;
        }
    }
    layout_ = LayoutFor(surface_->w, surface_->h);
    MapColors();
    return true;
}

void SdlDisplay::DropSurface() {
    if (canvas_ != nullptr && canvas_ != surface_) SDL_FreeSurface(canvas_);
    canvas_ = surface_ = nullptr;  // the window's own is the window's to free
    whole_ = true;                 // a surface taken again is painted whole
}

void SdlDisplay::MapColors() {
    if (canvas_ == nullptr) return;
    for (size_t i = 0; i < 16; ++i) {
        const platform::Rgb& c = shown_.palette()[i];
        colors_.palette[i] = SDL_MapRGB(canvas_->format, c.r, c.g, c.b);
    }
    colors_.outline = SDL_MapRGB(canvas_->format, 0, 0, 0);
    colors_.fill = SDL_MapRGB(canvas_->format, 255, 255, 255);
}

void SdlDisplay::Present(const platform::Frame& frame) {
    if (shown_.Hand(frame)) MapColors();
}

platform::PointerReading SdlDisplay::ReadPointer() {
    if (window_ != nullptr) pump_.ReadPointer(pointer_.Waiting());
    return pointer_.Read();
}

void SdlDisplay::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    if (window_ != nullptr) pump_.Poll(keys_.empty() ? wait : std::chrono::milliseconds{0});
    keys.Deliver(keys_);
}

// Handles waiting events; with none, waits up to `wait` for one. True when any came.
bool SdlDisplay::TakeInput(std::chrono::milliseconds wait) {
    if (MayHaveEvents()) {
        SDL_PumpEvents();
        unread_ = false;
    }
    bool any = HandleQueued();
    if (!any && wait.count() > 0) any = WaitForEvents(static_cast<int>(wait.count()));
    return any;
}

// Waits up to wait_ms for events and handles them; true when any came. On
// X11 the wait is on the connection itself: SDL's own wait has the server send
// the window a message for every event that comes during it, a round trip
// through the server for each pointer move.
bool SdlDisplay::WaitForEvents(int wait_ms) {
    if (x11_connection_ < 0) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, wait_ms)) return false;
        Handle(e);
        HandleQueued();
        return true;
    }
    // SDL looks at the connection again after the wait even when nothing came:
    // it has its own work to do now and then.
    pollfd waited[] = {{x11_connection_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(waited, 2, wait_ms) > 0 && waited[1].revents != 0) take_wake_ups_();
    SDL_PumpEvents();
    unread_ = false;
    return HandleQueued();
}

// Whether a look without waiting may find events. On X11 SDL reads them all
// from the connection when it looks, so they can come only on it or with the
// replies to the display's own requests since; elsewhere always.
bool SdlDisplay::MayHaveEvents() {
    if (x11_connection_ < 0 || unread_) return true;
    pollfd connection{x11_connection_, POLLIN, 0};
    return poll(&connection, 1, 0) > 0;
}

// The events SDL holds, without reading the connection again for each
// (SDL_PollEvent would). True when there were any.
bool SdlDisplay::HandleQueued() {
    bool any = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        Handle(e);
        any = true;
    }
    return any;
}

void SdlDisplay::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            MovePointer(e.motion.x, e.motion.y, pointer_.now().buttons);
            break;
        case SDL_MOUSEBUTTONDOWN:
            MovePointer(e.button.x, e.button.y,
                        static_cast<uint8_t>(pointer_.now().buttons | ButtonBit(e.button.button)));
            break;
        case SDL_MOUSEBUTTONUP:
            MovePointer(e.button.x, e.button.y,
                        static_cast<uint8_t>(pointer_.now().buttons & ~ButtonBit(e.button.button)));
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    DropSurface();  // SDL gives the window a new one
                    break;
                case SDL_WINDOWEVENT_ENTER:  // the arrow shows or goes (RenderDue)
                case SDL_WINDOWEVENT_LEAVE:
                    inside_ = e.window.event == SDL_WINDOWEVENT_ENTER;
                    break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    break;
                default:  // exposed, shown, restored: all of it again
                    whole_ = true;
                    break;
            }
            break;
        case SDL_QUIT:  // the window closed: a keystroke, as Esc
            keys_.push_back({keys::kEsc, false});
            break;
        case SDL_TEXTINPUT:
            // Alt with a key is its own key word (AltGr, the right Alt, types text).
            if ((SDL_GetModState() & KMOD_LALT) != 0) break;
            for (char32_t c : utf8::Decode(e.text.text)) {
                int code = console::FromUnicode(c);
                keys_.push_back({code > 0 ? keys::ForCharacter(static_cast<uint8_t>(code))
                                          : keys::kWithoutCharacter,
                                 false});
            }
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key);
            break;
        default:
            break;
    }
}

void SdlDisplay::HandleKey(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    uint16_t mod = key.keysym.mod;
    bool letter = sym >= SDLK_a && sym <= SDLK_z;
    char upper = static_cast<char>('A' + (sym - SDLK_a));
    if ((mod & KMOD_CTRL) != 0 && (sym == SDLK_c || sym == SDLK_PAUSE)) {
        keys_.push_back({keys::kBreak, true});  // Ctrl-C in the window is Ctrl-Break
        return;
    }
    // Alt first, as on the PC: Alt with any key that types a character is one
    // key without a character (AltGr, the right Alt, types text instead).
    if ((mod & KMOD_LALT) != 0) {
        if (std::optional<uint16_t> word = CharacterKey(sym)) {
            keys_.push_back({keys::WithAlt(*word), false});
            return;
        }
    }
    if ((mod & KMOD_CTRL) != 0 && letter) {
        keys_.push_back({keys::Ctrl(upper), false});
        return;
    }
    if (sym == SDLK_TAB && (mod & KMOD_SHIFT) != 0) {
        keys_.push_back({keys::kShiftTab, false});
        return;
    }
    if ((mod & KMOD_NUM) == 0) {
        for (const SpecialKey& k : kKeypadKeys) {
            if (k.sym == sym) {
                keys_.push_back({k.word, false});
                return;
            }
        }
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F10) {
        keys_.push_back({keys::F(1 + static_cast<int>(sym - SDLK_F1)), false});
        return;
    }
    for (const SpecialKey& k : kSpecialKeys) {
        if (k.sym == sym) {
            keys_.push_back({k.word, false});
            return;
        }
    }
}

// The pointer at a place in the window (in screen pixels), holding `held`.
void SdlDisplay::MovePointer(int window_x, int window_y, uint8_t held) {
    int width = kWidth, height = kHeight;
    SDL_GetWindowSize(window_, &width, &height);
    const Layout l = LayoutFor(width, height);
    auto screen = [&](int at, int origin) {
        return static_cast<int16_t>(
            std::clamp(FloorDiv(at - origin, l.scale), INT16_MIN, INT16_MAX));
    };
    pointer_.Changed(screen(window_x, l.x), screen(window_y, l.y), held);
}

// Where the arrow is to be: where the program last read the pointer, while it
// is over the window.
std::optional<Point> SdlDisplay::WantedPointer() const {
    return shown_.ArrowAt({pointer_.read().x, pointer_.read().y}, inside_);
}

bool SdlDisplay::RenderDue() const { return whole_ || shown_.Due(WantedPointer()); }

// Paints the pending tiles (all of them and the border after a new surface or
// an exposure) and shows only those.
void SdlDisplay::Render() {
    if (surface_ == nullptr && !TakeSurface()) return;
    const std::optional<Point> pointer = WantedPointer();
    updated_.clear();
    if (whole_) {
        SDL_FillRect(canvas_, nullptr, SDL_MapRGB(canvas_->format, 0, 0, 0));
        shown_.MarkAll();
        updated_.push_back({0, 0, canvas_->w, canvas_->h});
    }
    if (SDL_MUSTLOCK(canvas_) && SDL_LockSurface(canvas_) != 0) return;
    const Layout l = layout_;
    // The screen pixels wholly inside the surface.
    const int left = l.x >= 0 ? 0 : (-l.x + l.scale - 1) / l.scale;
    const int top = l.y >= 0 ? 0 : (-l.y + l.scale - 1) / l.scale;
    const int right = std::min(kWidth, (canvas_->w - l.x) / l.scale);
    const int bottom = std::min(kHeight, (canvas_->h - l.y) / l.scale);
    for (const platform::PixelRect& r : shown_.Take(pointer)) {
        const int x1 = std::max(r.x, left), y1 = std::max(r.y, top);
        const int x2 = std::min(r.x + r.w, right), y2 = std::min(r.y + r.h, bottom);
        if (x1 >= x2 || y1 >= y2) continue;
        const SDL_Rect at{l.x + x1 * l.scale, l.y + y1 * l.scale, (x2 - x1) * l.scale,
                          (y2 - y1) * l.scale};
        graphics::Paint(shown_.pixels(), {x1, y1, x2 - x1, y2 - y1}, l.scale, colors_, pointer,
                        static_cast<uint8_t*>(canvas_->pixels) +
                            static_cast<ptrdiff_t>(at.y) * canvas_->pitch + at.x * 4,
                        canvas_->pitch);
        if (!whole_) updated_.push_back(at);
    }
    if (SDL_MUSTLOCK(canvas_)) SDL_UnlockSurface(canvas_);
    if (canvas_ != surface_) {
        for (SDL_Rect r : updated_) SDL_BlitSurface(canvas_, &r, surface_, &r);
    }
    whole_ = false;
    unread_ = true;
    if (!updated_.empty() && SDL_UpdateWindowSurfaceRects(window_, updated_.data(),
                                                          static_cast<int>(updated_.size())) != 0) {
        DropSurface();  // lost: taken again and painted whole
    }
}

}  // namespace

std::unique_ptr<platform::Display> MakeSdlDisplay() { return std::make_unique<SdlDisplay>(); }

}  // namespace graphics
