// A graphics display: shows the 640x480 framebuffer, reads the pointer and
// delivers keys typed into it: a provider the start-up code of a graphics
// program gives the run (the SDL window; a scripted one in tests).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/backend.h"
#include "platform/graphics/frame.h"

namespace platform {

struct PointerReading {
    int16_t x = 0;        // pixel column of the 640x480 screen
    int16_t y = 0;        // pixel row
    uint8_t buttons = 0;  // 1 left, 2 right, 4 middle
};

class Display : public InputSource {
public:
    // Open the window for a run on `clock`, the only time the display reads
    // while open; false when there is no display to open.
    virtual bool Open(Clock& clock) = 0;
    // Why the last Open failed, in the window system's words; empty when it did not.
    virtual std::string OpenFailure() const { return {}; }
    virtual void Close() = 0;
    // Show this frame, with the pointer drawn over it where it is now when
    // visible. The display may show it at its own pace; the last frame given is
    // what it shows.
    virtual void Present(const Frame& frame) = 0;
    // The pointer now. Read again with nothing new, it may wait briefly.
    virtual PointerReading ReadPointer() = 0;
    // Waits for input end also when `fd` is readable (the console's signals,
    // tty_backend.h), which `take` then empties; the console itself is looked
    // at by the keyboard's next poll.
    virtual void WakeOn(int /*fd*/, void (* /*take*/)()) {}
    // Text the program drew on the screen, for a display that also offers the
    // last one as text (the page, beside its canvas).
    virtual void TextDrawn(std::string_view /*text*/) {}
};

}  // namespace platform
