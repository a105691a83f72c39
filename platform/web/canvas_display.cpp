#include "platform/web/canvas_display.h"

#include <chrono>
#include <string>

#include "platform/model/pacing.h"
#include "platform/term/glyphs.h"
#include "platform/web/page.h"

namespace web {

CanvasDisplay::CanvasDisplay(Page& page) : page_(page) {}

bool CanvasDisplay::Open(platform::Clock& /*clock*/) {
    if (!open_) open_ = web_graphics_open();
    pump_.Open(page_.clock());
    pointer_.Reset();
    SetColors();
    frame_.MarkAll();  // nothing shown yet
    return open_;
}

void CanvasDisplay::Close() {
    if (open_) web_graphics_close();
    open_ = false;
}

void CanvasDisplay::SetColors() {
    for (size_t i = 0; i < 16; ++i) {
        const platform::Rgb& c = frame_.palette()[i];
        colors_.palette[i] =
            0xFF000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | c.r;  // R, G, B, A bytes
    }
    colors_.outline = 0xFF000000u;
    colors_.fill = 0xFFFFFFFFu;
}

void CanvasDisplay::Present(const platform::Frame& frame) {
    if (frame_.Hand(frame)) SetColors();
}

platform::PointerReading CanvasDisplay::ReadPointer() {
    pump_.ReadPointer(pointer_.Waiting());
    return pointer_.Read();
}

void CanvasDisplay::TextDrawn(std::string_view text) {
    std::string utf8;
    for (unsigned char c : text) utf8 += term::Utf8Glyphs()[c];
    web_graphics_text(utf8.data(), static_cast<int>(utf8.size()));
}

void CanvasDisplay::PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) {
    pump_.Poll(wait);
    page_.Deliver(keys);
}

// A turn of the page (one that waits up to `wait` for input, or one when due),
// then the pointer read; true when it changed.
bool CanvasDisplay::TakeInput(std::chrono::milliseconds wait) {
    page_.Turn(static_cast<int>(wait.count()));
    return Update();
}

bool CanvasDisplay::Update() {
    int16_t x = 0, y = 0, press_x = 0, press_y = 0;
    uint8_t held = 0, pressed = 0;
    bool inside = false;
    if (!web_read_pointer(&x, &y, &held, &pressed, &press_x, &press_y, &inside)) return false;
    if (pressed != 0) {  // where it was made; a button pressed again let go first
        const uint8_t before = pointer_.now().buttons;
        pointer_.Changed(press_x, press_y, static_cast<uint8_t>(before & ~pressed));
        pointer_.Changed(press_x, press_y, static_cast<uint8_t>(before | pressed));
    }
    pointer_.Changed(x, y, held);
    inside_ = inside;
    return true;
}

// Where the arrow is to be: where the program last read the pointer, while it
// is over the canvas.
std::optional<graphics::Point> CanvasDisplay::WantedPointer() const {
    return frame_.ArrowAt({pointer_.read().x, pointer_.read().y}, inside_);
}

bool CanvasDisplay::RenderDue() const { return frame_.Due(WantedPointer()); }

void CanvasDisplay::Render() {
    const std::optional<graphics::Point> pointer = WantedPointer();
    rects_.clear();
    constexpr ptrdiff_t kPitch = platform::kGraphicsWidth * 4;
    for (const platform::PixelRect& r : frame_.Take(pointer)) {
        graphics::Paint(frame_.pixels(), r, 1, colors_, pointer,
                        reinterpret_cast<uint8_t*>(shown_.data()) + r.y * kPitch + r.x * 4, kPitch);
        rects_.insert(rects_.end(), {r.x, r.y, r.w, r.h});
    }
    page_.Shown();
    web_graphics_show(reinterpret_cast<const uint8_t*>(shown_.data()), rects_.data(),
                      static_cast<int>(rects_.size() / 4));
}

}  // namespace web
