/*
 * Draws into a frame of one colour index per pixel, kept in the run's State, and hands it to a
 * Display. Drawing writes pixels and marks the tiles they touch; the display sees them when Sync
 * runs, here at the end of initgraph and whenever the graphics input source is polled. initgraph
 * has to succeed first, because the drawing calls go through Drawing, which otherwise ends the
 * program. Errors wait in State::result until graphresult collects them.
 */
#include "platform/bgi.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/core/run_state.h"
#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics_state.h"
#include "platform/heap.h"
#include "platform/runtime.h"

namespace graphics {
namespace {

constexpr int kWidth = platform::kGraphicsWidth;
constexpr int kHeight = platform::kGraphicsHeight;
constexpr uint32_t kWorkBufferSize = 4096;
constexpr int kPatternCount = 12;

// Fill patterns 0 to 11 as 8x8 bit rows, the leftmost pixel in the high bit;
// clear bits take the background colour 0.
constexpr uint8_t kPatterns[kPatternCount][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                          // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},              // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // slashes
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // backslashes
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
};

// The stroked font's scale: size * 2 / 15 pixels per font unit, so that a
// 42-character title at size 7 fits the screen's width.
constexpr int kStrokeNumerator = 2;
constexpr int kStrokeDenominator = 15;

class GraphicsInput : public platform::InputSource {
public:
    // Sync comes before the poll, so a program that stops to wait for a key has its latest drawing
    // on the display during the wait.
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override {
        State& s = Current();
        if (!s.active || s.display == nullptr) return;
        Sync(s);
        s.display->PollInput(keys, wait);
    }
};
GraphicsInput g_input;

// Requires graphics; otherwise the BGI error ends the program.
State& Drawing() {
    State& s = Current();
    if (!s.active) {
        console::write_line("BGI Error: Graphics not initialized (use InitGraph)");
        runtime::halt(1);
    }
    return s;
}

// round(a / b) for b > 0, halves up.
int RoundDiv(int a, int b) {
    // Computes the floor of (2a + b) / 2b. Integer division truncates towards zero, so a negative
    // n needs its own branch: -3 / 2 gives n = -4, d = 4 and the result -1, which is -1.5 with the
    // half taken up.
    int n = 2 * a + b, d = 2 * b;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Lines and text rely on this bounds check for their clipping, so they may pass coordinates
// outside the screen.
void Plot(State& s, int x, int y, uint8_t color) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    s.frame[static_cast<size_t>(y * kWidth + x)] = color;
    s.touched.Mark(x, y);
}

// Bresenham's algorithm for all directions, both end points included. dy is kept negative so that
// one error term serves both axes. From (0,0) to (2,1) err starts at 1 and the pixels are (0,0),
// (1,1) and (2,1). Equal end points give one pixel.
void Line(State& s, int x0, int y0, int x1, int y1, uint8_t color) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Plot(s, x0, y0, color);
        if (x0 == x1 && y0 == y1) return;
        // Both tests below must use the error from before either step; when both hold, the move is
        // diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void DrawDefaultText(State& s, int x, int y, std::string_view text) {
    const int n = s.text_size;
    const auto color = static_cast<uint8_t>(s.color);
    for (unsigned char c : text) {
        const Glyph8x8& glyph = DefaultGlyph(c);
        for (int row = 0; row < 8; ++row) {
            for (int col = 0; col < 8; ++col) {
                // Clear bits are skipped, not painted, so what lies under the text shows through.
                if ((glyph[static_cast<size_t>(row)] & (0x80 >> col)) == 0) continue;
                for (int dy = 0; dy < n; ++dy) {
                    for (int dx = 0; dx < n; ++dx)
                        Plot(s, x + col * n + dx, y + row * n + dy, color);
                }
            }
        }
        x += 8 * n;
    }
}

// Needs a loaded font: settextstyle selects kStroked only once s.stroked is set, and EnterGraphics
// goes back to the default font after closegraph has dropped it.
void DrawStrokedText(State& s, int x, int y, std::string_view text) {
    const StrokedFont& font = *s.stroked;
    const int num = kStrokeNumerator * s.text_size;
    const auto color = static_cast<uint8_t>(s.color);
    int pen = 0;  // font units from the text's left edge
    for (unsigned char c : text) {
        const Glyph* glyph = font.Find(c);
        // A character the font lacks takes no room either; textwidth skips it in the same way.
        if (glyph == nullptr) continue;
        int px = 0, py = 0;
        for (const StrokePoint& p : glyph->points) {
            // The pen stays in font units and rounding happens per point, so rounding errors do
            // not add up along the text. At size 7, num is 14 and unit 10 lands at 140 / 15,
            // rounded to 9 pixels.
            int nx = x + RoundDiv((pen + p.x) * num, kStrokeDenominator);
            int ny = y + RoundDiv((font.ascent + p.y) * num, kStrokeDenominator);
            if (p.draw) Line(s, px, py, nx, ny, color);
            px = nx;
            py = ny;
        }
        pen += glyph->advance;
    }
}

// Nulling the caller's pointer makes a second release harmless and lets ReleaseBlocks run after an
// initgraph that got only part of its blocks. The size must be the one the block was taken with.
void FreeBlock(void*& block, uint32_t size) {
    if (block != nullptr) heap::freemem(block, size);
    block = nullptr;
}

void ReleaseBlocks(State& s) {
    FreeBlock(s.font_block, s.font_size);
    FreeBlock(s.work_buffer, kWorkBufferSize);
    FreeBlock(s.driver_block, s.driver_size);
    s.stroked.reset();
}

// A heap block, or null (and nothing taken) when the heap has no room for it.
void* TakeBlock(uint32_t size) {
    if (heap::maxavail() < static_cast<int32_t>(size)) return nullptr;
    return heap::getmem(size);
}

std::string InPath(std::string_view path, const char* name) {
    std::string p(path);
    if (!p.empty() && p.back() != '/') p += '/';
    return p + name;
}

// The file from the path, then from the current directory (only there for an empty path).
std::optional<std::vector<uint8_t>> ReadFromPath(std::string_view path, const char* name) {
    if (!path.empty()) {
        if (auto bytes = ReadSmallFile(InPath(path, name))) return bytes;
    }
    return ReadSmallFile(name);
}

// The file is parsed before heap is taken, and State changes only after the last check, so a
// failure leaves both as they were. Drawing uses the parsed font; the heap block holds a copy of
// the file's bytes.
int LoadStrokedFont(State& s) {
    auto bytes = ReadFromPath(s.font_path, kFontFileName);
    if (!bytes) return bgi::kFontNotFound;
    auto font = ParseFontFile(*bytes);
    if (!font) return bgi::kInvalidFont;
    auto size = static_cast<uint32_t>(bytes->size());
    void* block = TakeBlock(size);
    if (block == nullptr) return bgi::kNoFontMemory;
    std::memcpy(block, bytes->data(), size);
    s.font_block = block;
    s.font_size = size;
    s.stroked = std::move(font);
    return bgi::kOk;
}

void EnterGraphics(State& s, const DriverInfo& info) {
    s.active = true;
    s.frame.fill(0);
    s.palette = info.palette;
    // Makes the first Sync send the whole cleared frame.
    s.touched.MarkAll();
    s.fill_pattern = bgi::kSolidFill;
    s.fill_color = 15;
    s.color = 15;
    s.font = FontKind::kDefault;
    s.text_size = 1;
    s.pointer_counter = -1;
    s.presented_visible = false;
}

}  // namespace

State& Current() { return platform::ThisRun<State>(); }

void Sync(State& s) {
    if (!s.active || s.display == nullptr) return;
    bool visible = s.pointer_counter >= 0;
    // The pointer's appearing or vanishing has to be presented even when no pixel changed.
    if (s.touched.Empty() && visible == s.presented_visible) return;
    s.display->Present({s.frame.data(), s.palette, s.touched, visible});
    s.touched.Clear();
    s.presented_visible = visible;
}

}  // namespace graphics

namespace bgi {

using graphics::State;

// On failure the error code goes to driver as well as to graphresult. The steps run from checks
// that take nothing, through the two heap blocks, to opening the display; from the first block on,
// a failure must give back what was taken before it.
void initgraph(int& driver, int& mode, std::string_view path) {
    State& s = graphics::Current();
    // Frees the earlier session's blocks, whose pointers would be overwritten below.
    if (s.active) closegraph();
    auto fail = [&](int code) {
        s.result = code;
        driver = code;
    };
    auto bytes = graphics::ReadFromPath(path, graphics::kDriverFileName);
    if (!bytes) return fail(kFileNotFound);
    auto info = graphics::ParseDriverFile(*bytes);
    if (!info || info->driver != driver || info->width != platform::kGraphicsWidth ||
        info->height != platform::kGraphicsHeight) {
        return fail(kInvalidDriver);
    }
    if (info->mode != mode) return fail(kInvalidMode);

    auto size = static_cast<uint32_t>(bytes->size());
    s.driver_block = graphics::TakeBlock(size);
    if (s.driver_block == nullptr) return fail(kNoLoadMemory);
    // Set as soon as the block is held, because ReleaseBlocks frees by this size on the failure
    // paths below.
    s.driver_size = size;
    std::memcpy(s.driver_block, bytes->data(), size);
    s.work_buffer = graphics::TakeBlock(graphics::kWorkBufferSize);
    if (s.work_buffer == nullptr) {
        graphics::ReleaseBlocks(s);
        return fail(kNoLoadMemory);
    }

    const platform::Devices& devices = platform::RunDevices();
    platform::Display* display = devices.display;
    if (display == nullptr || !display->Open(devices.clock)) {
        graphics::ReleaseBlocks(s);
        return fail(kNotDetected);
    }
    platform::AttachInputSource(&graphics::g_input);
    s.display = display;
    // Kept for settextstyle, which loads the stroked font at its first use.
    s.font_path = std::string(path);
    graphics::EnterGraphics(s, *info);
    s.result = kOk;
    graphics::Sync(s);
}

void closegraph() {
    State& s = graphics::Current();
    if (!s.active) return;
    platform::DetachInputSource(&graphics::g_input);
    s.display->Close();
    s.display = nullptr;
    s.active = false;
    graphics::ReleaseBlocks(s);
    // The window is widened first so that clrscr clears the whole screen and not just the window
    // the program had set.
    console::window(1, 1, console::kColumns, console::kRows);
    console::clrscr();
}

// Reading resets the result, so a second call in a row returns kOk; callers must keep the value if
// they need it twice.
int graphresult() {
    State& s = graphics::Current();
    int result = s.result;
    s.result = kOk;
    return result;
}

int getmaxx() { return platform::kGraphicsWidth - 1; }
int getmaxy() { return platform::kGraphicsHeight - 1; }

void setfillstyle(int pattern, int color) {
    State& s = graphics::Drawing();
    if (pattern < 0 || pattern >= graphics::kPatternCount) {
        s.result = kError;
        return;
    }
    s.fill_pattern = pattern;
    s.fill_color = color & 0x0F;
}

void bar(int x1, int y1, int x2, int y2) {
    State& s = graphics::Drawing();
    // Corners are put in order before clipping. A bar off the screen then ends up reversed, as 700
    // to 800 becomes 700 to 639, and the test below drops it.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, getmaxx());
    y2 = std::min(y2, getmaxy());
    if (x1 > x2 || y1 > y2) return;
    const uint8_t* pattern = graphics::kPatterns[s.fill_pattern];
    const auto color = static_cast<uint8_t>(s.fill_color);
    for (int y = y1; y <= y2; ++y) {
        uint8_t* row = s.frame.data() + static_cast<ptrdiff_t>(y) * platform::kGraphicsWidth;
        // Patterns are anchored to the screen, not to the bar, so neighbouring bars join without a
        // seam. At x = 10 the tested bit is 0x80 >> 2, or 0x20.
        uint8_t bits = pattern[y & 7];
        if (bits == 0xFF) {
            std::memset(row + x1, color, static_cast<size_t>(x2 - x1 + 1));
            continue;
        }
        for (int x = x1; x <= x2; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? color : 0;
    }
    s.touched.Mark(x1, y1, x2, y2);
    platform::RunPacer().Output();  // a drawing loop that polls the keyboard does not wait
}

void settextstyle(int font, int direction, int size) {
    State& s = graphics::Drawing();
    // Records the error but carries on: size and font are still applied.
    if (direction != kHorizontal) s.result = kError;
    s.text_size = std::clamp(size, 1, 10);
    if (font == kDefaultFont) {
        s.font = graphics::FontKind::kDefault;
        return;
    }
    int result = font == kSmallFont ? kOk : kFontNotFound;
    // The font is loaded once and kept until closegraph, so later switches to it take no more
    // heap.
    if (font == kSmallFont && !s.stroked) result = graphics::LoadStrokedFont(s);
    if (result == kOk) {
        s.font = graphics::FontKind::kStroked;
        return;
    }
    s.result = result;
    s.font = graphics::FontKind::kDefault;
    s.text_size = 1;
}

void setcolor(int color) { graphics::Drawing().color = color & 0x0F; }

void outtextxy(int x, int y, std::string_view text) {
    State& s = graphics::Drawing();
    if (s.font == graphics::FontKind::kStroked) {
        graphics::DrawStrokedText(s, x, y, text);
    } else {
        graphics::DrawDefaultText(s, x, y, text);
    }
    if (s.display != nullptr) s.display->TextDrawn(text);
    platform::RunPacer().Output();
}

int textwidth(std::string_view text) {
    State& s = graphics::Current();
    if (s.font != graphics::FontKind::kStroked || !s.stroked) {
        return static_cast<int>(text.size()) * 8 * s.text_size;
    }
    int units = 0;
    for (unsigned char c : text) {
        if (const auto* glyph = s.stroked->Find(c)) units += glyph->advance;
    }
    // Scales the sum once instead of per character, in step with how DrawStrokedText places its
    // pen.
    return graphics::RoundDiv(units * graphics::kStrokeNumerator * s.text_size,
                              graphics::kStrokeDenominator);
}

int textheight() {
    State& s = graphics::Current();
    if (s.font != graphics::FontKind::kStroked || !s.stroked) return 8 * s.text_size;
    return graphics::RoundDiv(
        (s.stroked->ascent + s.stroked->descent) * graphics::kStrokeNumerator * s.text_size,
        graphics::kStrokeDenominator);
}

bool active() { return graphics::Current().active; }

// Returns 0 outside the screen or without graphics, which a caller cannot tell from a background
// pixel.
uint8_t pixel(int x, int y) {
    State& s = graphics::Current();
    if (!s.active || x < 0 || y < 0 || x > getmaxx() || y > getmaxy()) return 0;
    return s.frame[static_cast<size_t>(y * platform::kGraphicsWidth + x)];
}

}  // namespace bgi
