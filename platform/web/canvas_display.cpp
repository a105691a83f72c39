#include "platform/web/canvas_display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/graphics/pointer.h"
#include "platform/term/glyphs.h"
#include "platform/web/page.h"

namespace web {
namespace {

// Half a display frame: a reaction the program draws in two presents (the
// pointer moved, then the new title) still reaches the same display frame.
constexpr double kFrameIntervalMs = 8;
constexpr int kPointerWaitMs = 10;  // a pointer read with nothing new

}  // namespace

bool CanvasDisplay::Open() {
    if (!open_) open_ = web_graphics_open();
    held_ = pressed_ = 0;
    shown_.assign(kPixels, 0);  // nothing shown: unlike any frame, whose pixels are opaque
    need_render_ = true;
    return open_;
}

void CanvasDisplay::Close() {
    if (open_) web_graphics_close();
    open_ = false;
}

void CanvasDisplay::Present(const uint8_t* pixels, const platform::Palette& palette,
                            bool pointer_visible) {
    if (std::memcmp(frame_.data(), pixels, frame_.size()) == 0 && palette == palette_ &&
        pointer_visible == pointer_visible_) {
        return;  // nothing new to show
    }
    std::memcpy(frame_.data(), pixels, frame_.size());
    palette_ = palette;
    pointer_visible_ = pointer_visible;
    need_render_ = true;
}

// Frames are shown when the program comes back for the pointer or the keys:
// by then it has drawn all it draws for what it read last (a new title and the
// pointer moved are one frame, not two).
platform::PointerReading CanvasDisplay::ReadPointer() {
    MaybeRender();
    // The read after a change comes back at once: the program settles on the
    // new position (its hover title) without a wait between.
    const bool changed = Update();
    if (!changed && !changed_last_read_) {
        WaitForEvents(kPointerWaitMs);
        Update();
    }
    changed_last_read_ = changed;
    platform::PointerReading r{x_, y_, static_cast<uint8_t>(held_ | pressed_)};
    pressed_ = 0;
    return r;
}

void CanvasDisplay::TextDrawn(std::string_view text) {
    std::string utf8;
    for (unsigned char c : text) utf8 += term::Utf8Glyphs()[c];
    web_graphics_text(utf8.data(), static_cast<int>(utf8.size()));
}

void CanvasDisplay::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    if (wait.count() > 0) {
        WaitForEvents(static_cast<int>(wait.count()));
    } else {
        page_.TurnIfDue();
    }
    Update();
    page_.Deliver(keys);
}

bool CanvasDisplay::Update() {
    int16_t x = 0, y = 0;
    uint8_t held = 0, pressed = 0;
    bool inside = false;
    if (!web_read_pointer(&x, &y, &held, &pressed, &inside)) return false;
    if (pointer_visible_ && (x != x_ || y != y_ || inside != inside_)) need_render_ = true;
    x_ = x;
    y_ = y;
    held_ = held;
    pressed_ |= pressed;
    inside_ = inside;
    return true;
}

// Waits for input, but no longer than until a frame falls due.
void CanvasDisplay::WaitForEvents(int wait_ms) {
    MaybeRender();
    if (need_render_) {
        double due = last_render_ms_ + kFrameIntervalMs - web_now_ms();
        wait_ms = std::clamp(static_cast<int>(due), 0, wait_ms);
    }
    page_.Turn(wait_ms);
}

void CanvasDisplay::MaybeRender() {
    if (!need_render_) return;
    const double now = web_now_ms();
    if (now - last_render_ms_ < kFrameIntervalMs) return;
    need_render_ = false;
    last_render_ms_ = now;
    uint32_t lut[16];
    for (size_t i = 0; i < 16; ++i) {
        const platform::Rgb& c = palette_[i];
        lut[i] = 0xFF000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | c.r;  // R, G, B, A bytes
    }
    for (size_t i = 0; i < kPixels; ++i) rgba_[i] = lut[frame_[i] & 0x0F];
    if (pointer_visible_ && inside_) {
        graphics::DrawPointer(rgba_.data(), platform::kGraphicsWidth * 4, x_, y_, 0xFF000000u,
                              0xFFFFFFFFu);
    }
    if (rgba_ == shown_) return;
    std::swap(shown_, rgba_);  // the next frame is drawn whole into the other one
    page_.Shown();
    web_graphics_show(reinterpret_cast<const uint8_t*>(shown_.data()));
}

}  // namespace web
