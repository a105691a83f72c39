#include "platform/sdl/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/graphics/pointer.h"
#include "platform/keys.h"
#include "platform/model/console_model.h"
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
constexpr uint64_t kFrameIntervalMs = 16;  // about 60 frames a second at most
constexpr int kIdleWaitMs = 10;            // a pointer read with nothing new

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

class SdlDisplay : public platform::Display, public SdlDisplayStats {
public:
    ~SdlDisplay() override { Close(); }

    bool Open() override;
    std::string OpenFailure() const override { return failure_; }
    void Close() override;
    void Present(const uint8_t* pixels, const platform::Palette& palette,
                 bool pointer_visible) override;
    platform::PointerReading ReadPointer() override;
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override;
    int64_t frames_shown() const override { return frames_; }
    uint32_t window_id() const override {
        return window_ != nullptr ? SDL_GetWindowID(window_) : 0;
    }

private:
    bool Pump(int wait_ms);
    void Handle(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& key);
    void MaybeRender();
    void Render();

    bool video_started_ = false;
    std::string failure_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> frame_ = std::vector<uint8_t>(kWidth * kHeight, 0);
    platform::Palette palette_{};
    bool pointer_visible_ = false;
    bool need_render_ = false;
    uint64_t last_render_ms_ = 0;
    int16_t x_ = 0, y_ = 0;
    uint8_t held_ = 0;
    uint8_t latched_ = 0;  // pressed since the last read, so short clicks are seen
    std::vector<platform::KeyEvent> keys_;
    int64_t frames_ = 0;
};

bool SdlDisplay::Open() {
    if (window_ != nullptr) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C stays the console's
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    failure_ = SessionAvailable() ? "" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (!failure_.empty()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return (failure_ = SDL_GetError()), false;
    video_started_ = true;
    if (!DriverWanted(SDL_GetCurrentVideoDriver())) {
        Close();
        // SDL's own words for the window system it passed over.
        const bool seen = SDL_VideoInit(Set("DISPLAY") ? "x11" : "wayland") == 0;
        failure_ = seen ? "SDL chose a video driver that shows nothing" : SDL_GetError();
        if (seen) SDL_VideoQuit();
        return false;
    }
    SDL_Rect usable{0, 0, kWidth, kHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kWidth, kHeight + 64};
    int scale = WindowScale(usable.w, usable.h);
    window_ = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, kWidth * scale, kHeight * scale,
                               SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (window_ != nullptr && renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ != nullptr) {
        SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    }
    if (texture_ == nullptr) {
        failure_ = SDL_GetError();
        Close();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the driver draws its own pointer
    SDL_StartTextInput();
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
    x_ = static_cast<int16_t>(lx);
    y_ = static_cast<int16_t>(ly);
    held_ = latched_ = 0;
    keys_.clear();
    need_render_ = true;
    last_render_ms_ = 0;
    return true;
}

void SdlDisplay::Close() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_started_ = false;
}

void SdlDisplay::Present(const uint8_t* pixels, const platform::Palette& palette,
                         bool pointer_visible) {
    std::memcpy(frame_.data(), pixels, frame_.size());
    palette_ = palette;
    pointer_visible_ = pointer_visible;
    need_render_ = true;
    MaybeRender();
}

platform::PointerReading SdlDisplay::ReadPointer() {
    if (window_ != nullptr && !Pump(0)) Pump(kIdleWaitMs);
    platform::PointerReading r{x_, y_, static_cast<uint8_t>(held_ | latched_)};
    latched_ = 0;
    return r;
}

void SdlDisplay::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    if (window_ != nullptr) Pump(keys_.empty() ? static_cast<int>(wait.count()) : 0);
    keys.Deliver(keys_);
}

// Handles waiting events; with none, waits up to wait_ms for one (less when a
// frame falls due sooner). Shows a frame when one is due. True when any came.
bool SdlDisplay::Pump(int wait_ms) {
    bool any = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Handle(e);
        any = true;
    }
    if (!any && wait_ms > 0) {
        if (need_render_) {
            uint64_t due = last_render_ms_ + kFrameIntervalMs;
            uint64_t now = SDL_GetTicks64();
            wait_ms = now >= due ? 0 : std::min<int>(wait_ms, static_cast<int>(due - now));
        }
        if (wait_ms > 0 && SDL_WaitEventTimeout(&e, wait_ms)) {
            Handle(e);
            any = true;
            while (SDL_PollEvent(&e)) Handle(e);
        }
    }
    MaybeRender();
    return any;
}

void SdlDisplay::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            x_ = static_cast<int16_t>(e.motion.x);
            y_ = static_cast<int16_t>(e.motion.y);
            if (pointer_visible_) need_render_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            x_ = static_cast<int16_t>(e.button.x);
            y_ = static_cast<int16_t>(e.button.y);
            held_ |= ButtonBit(e.button.button);
            latched_ |= ButtonBit(e.button.button);
            break;
        case SDL_MOUSEBUTTONUP:
            held_ &= static_cast<uint8_t>(~ButtonBit(e.button.button));
            break;
        case SDL_WINDOWEVENT:
            need_render_ = true;  // exposed, resized, entered or left: show again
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

void SdlDisplay::MaybeRender() {
    if (need_render_ && SDL_GetTicks64() - last_render_ms_ >= kFrameIntervalMs) Render();
}

void SdlDisplay::Render() {
    need_render_ = false;
    last_render_ms_ = SDL_GetTicks64();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    uint32_t lut[16];
    for (size_t i = 0; i < 16; ++i) {
        const platform::Rgb& c = palette_[i];
        lut[i] = 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    }
    auto row = [&](int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                           static_cast<ptrdiff_t>(y) * pitch);
    };
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* out = row(y);
        const uint8_t* in = frame_.data() + static_cast<ptrdiff_t>(y) * kWidth;
        for (int x = 0; x < kWidth; ++x) out[x] = lut[in[x] & 0x0F];
    }
    if (pointer_visible_ && SDL_GetMouseFocus() == window_) {
        DrawPointer(pixels, pitch, x_, y_, 0xFF000000u, 0xFFFFFFFFu);
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    ++frames_;
}

}  // namespace

SdlDisplayHandle MakeSdlDisplayWithStats() {
    auto display = std::make_unique<SdlDisplay>();
    SdlDisplayStats* stats = display.get();
    return {std::move(display), stats};
}

std::unique_ptr<platform::Display> MakeSdlDisplay() { return MakeSdlDisplayWithStats().display; }

}  // namespace graphics
