// A display for tests: no window, a scripted pointer, keys delivered at chosen
// pointer reads, and every presented frame kept as the last one. Once the
// script is used up (last step reached, every key delivered) a program that
// goes on reading the pointer, or waits for keys, is ended like a scripted
// backend whose keys ran out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/display.h"

namespace platform {

class ScriptedDisplay : public Display {
public:
    // Pointer script: the reading holds for `reads` ReadPointer calls, then the
    // next step follows; the last step holds for ever.
    void Move(int16_t x, int16_t y, uint8_t buttons = 0, int reads = 1);
    // A key that arrives once ReadPointer has been called `read` times in all.
    void PressAtRead(int64_t read, uint16_t word);
    // When false, Open fails like a missing adapter.
    void SetAvailable(bool available) { available_ = available; }

    bool is_open() const { return open_; }
    int64_t reads() const { return reads_; }
    int presents() const { return presents_; }
    const std::vector<uint8_t>& last_frame() const { return last_frame_; }  // 640*480
    const Palette& last_palette() const { return last_palette_; }
    uint8_t frame_pixel(int x, int y) const {
        return last_frame_.at(static_cast<size_t>(y * kGraphicsWidth + x));
    }
    bool pointer_visible() const { return pointer_visible_; }

    bool Open() override;
    void Close() override;
    void Present(const uint8_t* pixels, const Palette& palette, bool pointer_visible,
                 PointerReading pointer) override;
    PointerReading ReadPointer() override;
    void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) override;

private:
    bool ScriptDone() const;

    struct Step {
        PointerReading reading;
        int reads;
    };
    struct TimedKey {
        int64_t read;
        uint16_t word;
    };
    std::vector<Step> steps_;
    size_t step_ = 0;
    int step_reads_ = 0;
    std::vector<TimedKey> keys_;  // in order of `read`
    size_t delivered_ = 0;
    int64_t reads_beyond_ = 0;
    int64_t waits_beyond_ = 0;
    int64_t reads_ = 0;
    int presents_ = 0;
    bool available_ = true;
    bool open_ = false;
    bool pointer_visible_ = false;
    std::vector<uint8_t> last_frame_;
    Palette last_palette_{};
};

}  // namespace platform
