// When a display shows its frames and how long it waits for input: one rule
// for every display (the window, the terminal's graphics, the page's canvas,
// the scripted one), the pacing table's (platform/model/pacing.h).
//
// A frame is shown when the program comes back for input (a pointer read or a
// keyboard poll), before what came is taken: by then the program has drawn
// all it draws for what it read last (a new title and the pointer moved are
// one frame, not two). At most one a kFrameInterval; a wait with a frame to
// show ends when it falls due, and the program's next read or poll shows it.
// A pointer read that finds nothing new since the last read waits up to
// kPointerIdleWait for input (at rest longer: pacing::Rest), so that a pointer
// loop at rest does not burn a core.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/backend.h"
#include "platform/model/pacing.h"

namespace graphics {

class DisplayPump {
public:
    // What a display does for its pump.
    class Device {
    public:
        virtual ~Device() = default;
        // Takes the input that came (the pointer, keys, window events), first
        // waiting up to `wait` for some when none came; true when any did.
        virtual bool TakeInput(std::chrono::milliseconds wait) = 0;
        // Whether there is anything to show.
        virtual bool RenderDue() const = 0;
        virtual void Render() = 0;
    };

    explicit DisplayPump(Device& device) : device_(device) {}

    // Opened on `clock`, the display's one: its first frame at once.
    void Open(platform::Clock& clock) {
        clock_ = &clock;
        last_frame_ms_ = -std::numeric_limits<double>::infinity();
        rest_.Active();
    }
    // A pointer read: a due frame shown, what came taken, and a wait when
    // nothing is new (none when readings still wait to be read, `waiting`).
    void ReadPointer(bool waiting = false) {
        MaybeRender();
        bool news = device_.TakeInput(std::chrono::milliseconds{0});
        if (!news && !waiting) {
            news = device_.TakeInput(
                FrameBound(rest_.Wait(platform::pacing::kPointerIdleWait, NowNs())));
        }
        if (news) rest_.Active();
    }
    // A keyboard poll that may wait `wait` when nothing came.
    void Poll(std::chrono::milliseconds wait) {
        MaybeRender();
        bool any = device_.TakeInput(std::chrono::milliseconds{0});
        if (!any && wait.count() > 0) any = device_.TakeInput(FrameBound(wait));
        if (any) rest_.Active();
    }
    // Shows a frame now when one is due and its interval allows.
    void MaybeRender() {
        if (clock_ == nullptr || !device_.RenderDue()) return;
        const double now = NowMs();
        if (now - last_frame_ms_ < kFrameMs) return;
        last_frame_ms_ = now;
        rest_.Active();
        device_.Render();
    }

private:
    static constexpr double kFrameMs =
        std::chrono::duration<double, std::milli>(platform::pacing::kFrameInterval).count();
    int64_t NowNs() const { return clock_->MonotonicNow().count(); }
    double NowMs() const { return static_cast<double>(NowNs()) / 1e6; }
    // A wait of `wait` with a frame to show: no longer than until it falls due.
    std::chrono::milliseconds FrameBound(std::chrono::milliseconds wait) const {
        if (!device_.RenderDue()) return wait;
        const double due = std::ceil(last_frame_ms_ + kFrameMs - NowMs());
        if (due <= 0) return std::chrono::milliseconds{0};
        return std::min(wait, std::chrono::milliseconds{static_cast<int64_t>(due)});
    }

    Device& device_;
    platform::Clock* clock_ = nullptr;
    double last_frame_ms_ = -std::numeric_limits<double>::infinity();
    platform::pacing::Rest rest_;  // for pointer reads with nothing new
};

}  // namespace graphics
