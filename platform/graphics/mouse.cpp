/*
 * Keeps the pointer's visibility counter and last reading in the program-wide graphics state. show
 * and hide change only the counter; the display learns of it at a later Sync, such as the one read
 * makes before asking for the pointer.
 */
#include "platform/mouse.h"

#include <algorithm>

#include "platform/graphics/graphics_state.h"

namespace mouse {

void show() {
    graphics::State& s = graphics::Current();
    if (s.pointer_counter < 0) ++s.pointer_counter;
}

// No lower bound here: after two hides from -1 the counter is -3 and three shows are needed.
void hide() { --graphics::Current().pointer_counter; }

void read(int16_t& x, int16_t& y, uint16_t& buttons) {
    graphics::State& s = graphics::Current();
    if (s.active && s.display != nullptr) {
        graphics::Sync(s);
        platform::PointerReading r = s.display->ReadPointer();
        // The driver's range for the 640x480 mode.
        r.x = std::clamp<int16_t>(r.x, 0, platform::kGraphicsWidth - 1);
        r.y = std::clamp<int16_t>(r.y, 0, platform::kGraphicsHeight - 1);
        // Kept so that a read while graphics is inactive still answers with the last position.
        s.pointer = r;
    }
    x = s.pointer.x;
    y = s.pointer.y;
    buttons = s.pointer.buttons;
}

}  // namespace mouse
