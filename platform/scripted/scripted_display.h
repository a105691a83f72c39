// A display for tests: no window, a scripted pointer and keys typed into it on
// the virtual time of the scripted backend it is given to, and every presented
// frame kept as the last one: its tiles that were drawn on copied over the
// frame before, as a display that shows only what changed keeps it.
//
// Pointer reads wait at the display pump's rule, as the real displays do
// (nothing new: the same reading as the last, no key due), on virtual time;
// every frame is kept as it is presented.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/graphics/display_pump.h"
#include "platform/model/pacing.h"

namespace platform {

class ScriptedBackend;

class ScriptedDisplay : public Display, private graphics::DisplayPump::Device {
public:
    static constexpr int64_t kReadWaitMs = pacing::kPointerIdleWait.count();

    // Pointer script: each reading holds for `hold` of virtual time after the
    // one before it (the first from time 0); the last holds for ever. Before
    // any step the pointer rests at (0, 0) with no button.
    void Move(int16_t x, int16_t y, uint8_t buttons = 0,
              std::chrono::milliseconds hold = std::chrono::milliseconds{kReadWaitMs});
    // A key typed into the window at that virtual time.
    void PressAt(std::chrono::milliseconds time, uint16_t word);
    // When false, Open fails like a missing adapter.
    void SetAvailable(bool available) { available_ = available; }

    bool is_open() const { return open_; }
    int presents() const { return presents_; }
    const std::vector<uint8_t>& last_frame() const { return last_frame_; }  // 640*480
    const TileSet& last_touched() const { return last_touched_; }
    const Palette& last_palette() const { return last_palette_; }
    uint8_t frame_pixel(int x, int y) const {
        return last_frame_.at(static_cast<size_t>(y * kGraphicsWidth + x));
    }
    bool pointer_visible() const { return pointer_visible_; }

    // For the scripted backend: its clock, and while open the time of the next
    // pointer step or key after now (-1: none).
    void UseBackend(ScriptedBackend* backend) { backend_ = backend; }
    int64_t NextEventTime() const;

    bool Open(Clock& clock) override;  // its time is the backend's
    void Close() override;
    void Present(const Frame& frame) override;
    PointerReading ReadPointer() override;
    void PollInput(KeyBuffer& keys, std::chrono::milliseconds wait) override;

private:
    // graphics::DisplayPump::Device: news since the last read; frames kept at once.
    bool TakeInput(std::chrono::milliseconds wait) override;
    bool RenderDue() const override { return false; }
    void Render() override {}

    int64_t Now() const;
    PointerReading ReadingAt(int64_t ms) const;
    bool KeyDue() const;
    size_t KeysDue() const;  // keys typed by now, delivered or not

    struct Step {
        PointerReading reading;
        int64_t from_ms;
    };
    struct TimedKey {
        int64_t at_ms;
        uint16_t word;
    };
    ScriptedBackend* backend_ = nullptr;
    graphics::DisplayPump pump_{*this};
    std::vector<Step> steps_;
    int64_t steps_end_ms_ = 0;    // where the next step starts
    std::vector<TimedKey> keys_;  // in order of time
    size_t delivered_ = 0;
    bool read_before_ = false;
    size_t keys_seen_ = 0;  // KeysDue() at the last read: a key typed since is news
    PointerReading last_read_;
    int presents_ = 0;
    bool available_ = true;
    bool open_ = false;
    bool pointer_visible_ = false;
    std::vector<uint8_t> last_frame_ = std::vector<uint8_t>(kGraphicsWidth * kGraphicsHeight);
    TileSet last_touched_;
    Palette last_palette_{};
};

}  // namespace platform
