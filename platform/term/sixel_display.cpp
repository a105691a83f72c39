#include "platform/term/sixel_display.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/display_pump.h"
#include "platform/graphics/paint.h"
#include "platform/graphics/pointer_readings.h"
#include "platform/model/pacing.h"
#include "platform/term/sixel_encoder.h"

namespace term {

std::optional<SixelLayout> LayoutSixel(int columns, int rows, int cell_width, int cell_height) {
    if (columns <= 0 || rows <= 1 || cell_width <= 0 || cell_height <= 0) return std::nullopt;
    const int usable_width = columns * cell_width, usable_height = (rows - 1) * cell_height;
    for (int divisor = 1; divisor <= 8; ++divisor) {
        const int width = platform::kGraphicsWidth / divisor;
        const int height = platform::kGraphicsHeight / divisor;
        // The last band whole: an image's bands count in sixes of rows.
        if (width <= usable_width && (height + 5) / 6 * 6 <= usable_height)
            return SixelLayout{divisor, cell_width, cell_height, width, height};
    }
    return std::nullopt;
}

namespace {

using std::chrono::milliseconds;

// How long the terminal has to answer what it draws: most answer within a
// few milliseconds, even over a slow link.
constexpr milliseconds kAnswerWait{300};

// The button bit of an SGR report's button code (0 left, 1 middle, 2 right).
uint8_t ButtonBit(int code) {
    constexpr uint8_t kBits[] = {1, 4, 2, 0};
    return kBits[code & 3];
}

// The cells of the screen's grid that are to be sent again, as few rectangles
// (in cells): the runs of each row, a run joined to the one of the same
// columns in the row above.
class CellSet {
public:
    void Reset(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        marked_.assign(static_cast<size_t>(columns * rows), false);
    }
    void Mark(int c0, int r0, int c1, int r1) {  // exclusive ends
        for (int r = std::max(r0, 0); r < std::min(r1, rows_); ++r)
            for (int c = std::max(c0, 0); c < std::min(c1, columns_); ++c)
                marked_[static_cast<size_t>(r * columns_ + c)] = true;
    }
    std::vector<platform::PixelRect> TakeRects() {
        std::vector<platform::PixelRect> rects, open;  // open: ending in the row above
        for (int r = 0; r < rows_; ++r) {
            std::vector<platform::PixelRect> next;
            for (int c = 0; c < columns_;) {
                if (!marked_[static_cast<size_t>(r * columns_ + c)]) {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < columns_ && marked_[static_cast<size_t>(r * columns_ + end)]) ++end;
                auto above = std::find_if(open.begin(), open.end(), [&](const auto& o) {
                    return o.x == c && o.w == end - c;
                });
                if (above != open.end()) {
                    ++above->h;
                    next.push_back(*above);
                    open.erase(above);
                } else {
                    next.push_back({c, r, end - c, 1});
                }
                c = end;
            }
            rects.insert(rects.end(), open.begin(), open.end());
            open = std::move(next);
        }
        rects.insert(rects.end(), open.begin(), open.end());
        std::fill(marked_.begin(), marked_.end(), false);
        return rects;
    }

private:
    int columns_ = 0, rows_ = 0;
    std::vector<bool> marked_;
};

class SixelDisplay : public platform::Display, private graphics::DisplayPump::Device {
public:
    explicit SixelDisplay(GraphicsTerminal& terminal) : terminal_(terminal) {}
    ~SixelDisplay() override { Close(); }

    bool Open(platform::Clock& clock) override;
    std::string OpenFailure() const override { return failure_; }
    void Close() override;
    void Present(const platform::Frame& frame) override { shown_.Hand(frame); }
    platform::PointerReading ReadPointer() override;
    void PollInput(platform::KeyBuffer& keys, milliseconds wait) override;

private:
    bool Ask();
    bool TakeLayout();
    // graphics::DisplayPump::Device
    bool TakeInput(milliseconds wait) override { return Update(wait); }
    bool RenderDue() const override { return lost_ || shown_.Due(WantedPointer()); }
    void Render() override;

    bool Update(milliseconds wait);
    double NowMs() const {
        return std::chrono::duration<double, std::milli>(clock_->MonotonicNow()).count();
    }
    void Handle(const Report& report);
    std::optional<graphics::Point> WantedPointer() const {
        return shown_.ArrowAt({pointer_.read().x, pointer_.read().y}, inside_);
    }

    GraphicsTerminal& terminal_;
    platform::Clock* clock_ = nullptr;
    bool open_ = false;
    std::string failure_;
    // What the terminal said when asked.
    bool sixel_ = false, answered_ = false;
    bool pixel_reports_ = false;            // mode 1016 known: the mouse in pixels
    bool sixel_scrolling_set_ = false;      // mode 80 set before (restored at the end)
    int cell_width_ = 0, cell_height_ = 0;  // as the terminal answered CSI 16 t
    int area_width_ = 0, area_height_ = 0;  // as it answered CSI 14 t
    SixelLayout layout_;
    std::string enter_, leave_;  // kept while the text is put aside (graphics_terminal.h)
    graphics::ShownFrame shown_;
    graphics::DisplayPump pump_{*this};
    CellSet cells_;
    bool lost_ = false;  // all of it to send again, the screen cleared first
    std::vector<uint8_t> piece_;
    graphics::PointerReadings pointer_;
    bool inside_ = false;  // the pointer is over the screen's image
};

// Asks the terminal what it draws, the answer to the device attributes last:
// every terminal answers that one, after the others it knows.
bool SixelDisplay::Ask() {
    terminal_.Write("\x1b[?80$p\x1b[?1016$p\x1b[14t\x1b[16t\x1b[c");
    const double deadline = NowMs() + static_cast<double>(kAnswerWait.count());
    for (double now = NowMs(); !answered_ && now < deadline; now = NowMs()) {
        for (const Report& r :
             terminal_.ReadReports(milliseconds(static_cast<int64_t>(deadline - now) + 1))) {
            if (r.kind == Report::kDeviceAttributes) {
                answered_ = true;
                sixel_ = std::find(r.params + 1, r.params + r.count, 4) != r.params + r.count;
            } else if (r.kind == Report::kModeState && r.count == 2) {
                if (r.params[0] == 1016) pixel_reports_ = r.params[1] != 0;
                if (r.params[0] == 80) sixel_scrolling_set_ = r.params[1] == 1 || r.params[1] == 3;
            } else if (r.kind == Report::kWindowReport && r.count == 3) {
                if (r.params[0] == 6) cell_height_ = r.params[1], cell_width_ = r.params[2];
                if (r.params[0] == 4) area_height_ = r.params[1], area_width_ = r.params[2];
            }
        }
    }
    if (!answered_)
        failure_ = "the terminal did not say what it draws";
    else if (!sixel_)
        failure_ = "the terminal shows no sixel images";
    return sixel_;
}

// The layout for the terminal's size now; false when the screen fits nowhere.
bool SixelDisplay::TakeLayout() {
    const TerminalSize size = terminal_.Size();
    int cw = 0, ch = 0;
    if (size.columns > 0 && size.rows > 0) {
        if (size.width > 0 && size.height > 0) {
            cw = size.width / size.columns, ch = size.height / size.rows;
        } else if (cell_width_ > 0 && cell_height_ > 0) {
            cw = cell_width_, ch = cell_height_;
        } else if (area_width_ > 0 && area_height_ > 0) {
            cw = area_width_ / size.columns, ch = area_height_ / size.rows;
        }
    }
    const std::optional<SixelLayout> layout = LayoutSixel(size.columns, size.rows, cw, ch);
    if (!layout) {
        failure_ = cw == 0 ? "the terminal does not say the size of its cells"
                           : "the terminal is too small for even an eighth of the screen";
        return false;
    }
    layout_ = *layout;
    cells_.Reset((layout_.width + cw - 1) / cw, (layout_.height + ch - 1) / ch);
    return true;
}

bool SixelDisplay::Open(platform::Clock& clock) {
    if (open_) return true;
    clock_ = &clock;
    failure_.clear();
    if (!answered_ && !Ask()) return false;
    if (!sixel_ || !TakeLayout()) return false;
    // Sixel scrolling on (mode 80 reset): each image at the cursor, which
    // goes to each piece's place; the mouse reported on every move.
    enter_ = "\x1b[?25l\x1b[?80l\x1b[?1003h\x1b[?1006h";
    if (pixel_reports_) enter_ += "\x1b[?1016h";
    enter_ += "\x1b[H\x1b[2J";
    leave_ = pixel_reports_ ? "\x1b[?1016l" : "";
    leave_ += "\x1b[?1006l\x1b[?1003l";
    if (sixel_scrolling_set_) leave_ += "\x1b[?80h";
    leave_ += "\x1b[H\x1b[2J\x1b[?25h";
    terminal_.HideText(leave_.c_str(), enter_.c_str());
    terminal_.Write(enter_);
    open_ = true;
    shown_ = graphics::ShownFrame{};
    shown_.MarkAll();
    lost_ = false;
    pump_.Open(clock);
    inside_ = false;
    pointer_.Reset();
    return true;
}

void SixelDisplay::Close() {
    if (!open_) return;
    open_ = false;
    terminal_.ShowText();
}

platform::PointerReading SixelDisplay::ReadPointer() {
    if (open_) {
        if (terminal_.TakeGraphicsLost()) lost_ = true;
        pump_.ReadPointer(pointer_.Waiting());
    }
    return pointer_.Read();
}

// Waits up to `wait` for input, with no key waiting: any report ends it, as a
// key does, so that the program reads the pointer.
void SixelDisplay::PollInput(platform::KeyBuffer& keys, milliseconds wait) {
    if (!open_) return;
    if (terminal_.TakeGraphicsLost()) lost_ = true;
    terminal_.PollKeys(keys, milliseconds{0});
    pump_.Poll(keys.Empty() ? wait : milliseconds{0});
    terminal_.PollKeys(keys, milliseconds{0});
}

// The reports that came (waiting up to `wait` for input); true when the
// pointer moved or a button changed.
bool SixelDisplay::Update(milliseconds wait) {
    if (terminal_.TakeGraphicsLost()) lost_ = true;
    const platform::PointerReading before = pointer_.now();
    const bool inside = inside_;
    const std::vector<Report> reports = terminal_.ReadReports(wait);
    for (const Report& r : reports) Handle(r);
    const platform::PointerReading& now = pointer_.now();
    return before.x != now.x || before.y != now.y || before.buttons != now.buttons ||
           inside != inside_;
}

void SixelDisplay::Handle(const Report& r) {
    if ((r.kind != Report::kMousePress && r.kind != Report::kMouseRelease) || r.count < 3) return;
    const int code = r.params[0];
    // The place in terminal pixels: given (from 1), or the cell's centre.
    int px = pixel_reports_ ? r.params[1] - 1
                            : (r.params[1] - 1) * layout_.cell_width + layout_.cell_width / 2;
    int py = pixel_reports_ ? r.params[2] - 1
                            : (r.params[2] - 1) * layout_.cell_height + layout_.cell_height / 2;
    // Off the image the pointer stays where it left it, as it does at a
    // window's edge; the buttons still count.
    inside_ = px >= 0 && py >= 0 && px < layout_.width && py < layout_.height;
    int16_t x = pointer_.now().x, y = pointer_.now().y;
    if (inside_) {
        x = static_cast<int16_t>(px * layout_.divisor);
        y = static_cast<int16_t>(py * layout_.divisor);
    }
    uint8_t held = pointer_.now().buttons;
    const bool wheel = (code & 64) != 0;
    if (!wheel && r.kind == Report::kMouseRelease) {
        held &= static_cast<uint8_t>(~ButtonBit(code));
    } else if (!wheel && (code & 32) == 0) {  // pressed (not a move)
        held |= ButtonBit(code);
    }
    pointer_.Changed(x, y, held);
}

// Sends the pending tiles (all of them after a loss), each widened to whole
// cells and sent as one image placed at its first cell.
void SixelDisplay::Render() {
    std::string out;
    if (lost_) {
        lost_ = false;
        if (!TakeLayout()) return;  // resized too small: nothing until it grows
        out += "\x1b[H\x1b[2J";
        shown_.MarkAll();
    }
    const std::optional<graphics::Point> pointer = WantedPointer();
    const int n = layout_.divisor, cw = layout_.cell_width, ch = layout_.cell_height;
    for (const platform::PixelRect& r : shown_.Take(pointer)) {
        const int x0 = r.x / n, y0 = r.y / n;
        const int x1 = (r.x + r.w + n - 1) / n, y1 = (r.y + r.h + n - 1) / n;
        cells_.Mark(x0 / cw, y0 / ch, (x1 + cw - 1) / cw, (y1 + ch - 1) / ch);
    }
    // Registers 0 to 15 the palette, then the arrow's black and white unless
    // the palette has them.
    std::array<platform::Rgb, 18> colors{};
    std::copy(shown_.palette().begin(), shown_.palette().end(), colors.begin());
    colors[16] = {0, 0, 0};
    colors[17] = {255, 255, 255};
    auto register_of = [&](platform::Rgb c, uint8_t otherwise) {
        auto at = std::find(colors.begin(), colors.begin() + 16, c);
        return at != colors.begin() + 16 ? static_cast<uint8_t>(at - colors.begin()) : otherwise;
    };
    const uint8_t outline = register_of(colors[16], 16), fill = register_of(colors[17], 17);
    const uint8_t* pixels = shown_.pixels();
    for (const platform::PixelRect& c : cells_.TakeRects()) {
        const int left = c.x * cw, top = c.y * ch;
        const int width = std::min((c.x + c.w) * cw, layout_.width) - left;
        const int height = std::min((c.y + c.h) * ch, layout_.height) - top;
        piece_.resize(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y) {
            const int sy = (top + y) * n;
            const uint8_t* in = pixels + sy * platform::kGraphicsWidth;
            uint8_t* to = piece_.data() + static_cast<ptrdiff_t>(y) * width;
            for (int x = 0; x < width; ++x) to[x] = in[(left + x) * n] & 0x0F;
            const int ay = pointer ? sy - pointer->y : -1;
            if (ay < 0 || ay >= graphics::kPointerRows) continue;
            for (int x = 0; x < width; ++x) {
                const int ax = (left + x) * n - pointer->x;
                if (ax < 0 || ax >= graphics::kPointerColumns) continue;
                const char shape = graphics::kPointerShape[ay][ax];
                if (shape != '.') to[x] = shape == '#' ? outline : fill;
            }
        }
        out += "\x1b[" + std::to_string(c.y + 1) + ";" + std::to_string(c.x + 1) + "H";
        out += EncodeSixel(piece_.data(), width, height, width, colors);
    }
    if (!out.empty()) terminal_.Write(out);
}

}  // namespace

std::unique_ptr<platform::Display> MakeSixelDisplay(GraphicsTerminal& terminal) {
    return std::make_unique<SixelDisplay>(terminal);
}

}  // namespace term
