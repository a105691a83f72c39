// The SDL window as a display, with what a measurement or test wants to see.
// Internal to the graphics platform.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/display.h"

namespace graphics {

class SdlDisplayStats {
public:
    virtual ~SdlDisplayStats() = default;
    virtual int64_t frames_shown() const = 0;  // renders presented to the window
    virtual uint32_t window_id() const = 0;    // SDL's id of the open window, 0 when closed
};

// The real window (SDL2). Open fails when there is no display to open.
std::unique_ptr<platform::Display> MakeSdlDisplay();

// The same window, seen through both interfaces.
struct SdlDisplayHandle {
    std::unique_ptr<platform::Display> display;
    SdlDisplayStats* stats;
};
SdlDisplayHandle MakeSdlDisplayWithStats();

// Window size for a usable display area: the largest whole-number multiple of
// 640x480 that fits (at least 1), leaving room for a title bar.
int WindowScale(int usable_width, int usable_height);

}  // namespace graphics
