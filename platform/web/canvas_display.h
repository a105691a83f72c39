// The page's canvas as graphics display: frames in the palette's colours with
// the driver's pointer drawn over them, shown at the display pump's rule
// (platform/graphics/display_pump.h) and only
// the rectangles that differ from the last one shown; the pointer as the page
// reads it over the canvas; keys from the page's keyboard (the terminal
// widget's).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/graphics/display_pump.h"
#include "platform/graphics/paint.h"
#include "platform/graphics/pointer_readings.h"
#include "platform/web/page_io.h"

namespace web {

class CanvasDisplay : public platform::Display, private graphics::DisplayPump::Device {
public:
    explicit CanvasDisplay(Page& page);
    ~CanvasDisplay() override { Close(); }

    bool Open(platform::Clock& clock) override;  // its time is the page's
    void Close() override;
    void Present(const platform::Frame& frame) override;
    platform::PointerReading ReadPointer() override;
    void TextDrawn(std::string_view text) override;
    void PollInput(platform::KeyBuffer& keys, std::chrono::milliseconds wait) override;

private:
    // DisplayPump::Device
    bool TakeInput(std::chrono::milliseconds wait) override;
    bool RenderDue() const override;
    void Render() override;

    bool Update();  // reads the pointer; true when it changed
    void SetColors();
    std::optional<graphics::Point> WantedPointer() const;

    static constexpr size_t kPixels = platform::kGraphicsWidth * platform::kGraphicsHeight;

    Page& page_;
    bool open_ = false;
    graphics::ShownFrame frame_;  // the frame handed, and what is yet to paint
    std::vector<uint32_t> shown_ = std::vector<uint32_t>(kPixels);  // on the canvas
    std::vector<int32_t> rects_;                                    // x, y, w, h of each shown
    graphics::Colors colors_{};
    graphics::DisplayPump pump_{*this};
    graphics::PointerReadings pointer_;
    bool inside_ = false;  // the pointer is over the canvas
};

}  // namespace web
