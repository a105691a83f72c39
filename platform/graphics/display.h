// A graphics display: shows the 640x480 framebuffer, reads the pointer and
// delivers keys typed into it: a provider the start-up code of a graphics
// program gives the run (the SDL window; a scripted one in tests).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/backend.h"

namespace platform {

inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
using Palette = std::array<Rgb, 16>;

struct PointerReading {
    int16_t x = 0;        // pixel column of the 640x480 screen
    int16_t y = 0;        // pixel row
    uint8_t buttons = 0;  // 1 left, 2 right, 4 middle
};

class Display : public InputSource {
public:
    // Open the window; false when there is no display to open.
    virtual bool Open() = 0;
    // Why the last Open failed, in the window system's words; empty when it did not.
    virtual std::string OpenFailure() const { return {}; }
    virtual void Close() = 0;
    // Show this frame (one palette index per pixel, row by row), with the pointer
    // drawn over it where it is now when `pointer_visible`. The display may show
    // it at its own pace; the last frame given is what it shows.
    virtual void Present(const uint8_t* pixels, const Palette& palette, bool pointer_visible) = 0;
    // The pointer now. Read again with nothing new, it may wait briefly.
    virtual PointerReading ReadPointer() = 0;
    // Text the program drew on the screen, for a display that also offers the
    // last one as text (the page, beside its canvas).
    virtual void TextDrawn(std::string_view /*text*/) {}
};

}  // namespace platform
