// The SDL window as a display. Internal to the graphics platform.
#pragma once

#include <memory>

#include "platform/graphics/display.h"

namespace graphics {

// The real window (SDL2). Open fails when there is no display to open.
std::unique_ptr<platform::Display> MakeSdlDisplay();

// Window size for a usable display area: the largest whole-number multiple of
// 640x480 that fits (at least 1), leaving room for a title bar.
int WindowScale(int usable_width, int usable_height);

}  // namespace graphics
