// The program-wide graphics context shared by the BGI operations and the mouse
// driver. Internal to the graphics platform.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/display.h"
#include "platform/graphics/graphics_files.h"

namespace graphics {

enum class FontKind { kDefault, kStroked };

struct State {
    bool active = false;
    std::array<uint8_t, platform::kGraphicsWidth * platform::kGraphicsHeight> frame{};
    platform::Palette palette{};
    platform::TileSet touched;  // drawn on since the display last got the frame

    int fill_pattern = 1;
    int fill_color = 15;
    int color = 15;
    FontKind font = FontKind::kDefault;
    int text_size = 1;
    int result = 0;

    // Heap blocks held while graphics is active (block, requested size).
    void* driver_block = nullptr;
    uint32_t driver_size = 0;
    void* work_buffer = nullptr;
    void* font_block = nullptr;
    uint32_t font_size = 0;
    std::optional<StrokedFont> stroked;  // parsed from font_block

    platform::Display* display = nullptr;  // open while active
    std::string font_path;                 // the initgraph path, where the font is looked for

    // Mouse driver.
    int pointer_counter = -1;  // visible at 0
    platform::PointerReading pointer;
    bool presented_visible = false;  // pointer visibility the display last got
};

// The state of the running program; every run starts from a fresh one.
State& Current();

// Gives the display the frame when it or the pointer's visibility changed.
void Sync(State& s);

}  // namespace graphics
