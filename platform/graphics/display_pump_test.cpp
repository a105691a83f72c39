// The display pump over a stand-in display on a virtual clock: what it waits
// for and when it shows frames, as every display does.
#include "platform/graphics/display_pump.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

class FakeDisplay : public graphics::DisplayPump::Device, public platform::Clock {
public:
    int64_t now_ms = 0;
    std::vector<int64_t> arrivals;  // virtual times input arrives, in order
    std::vector<int64_t> waits;     // each wait asked for
    std::vector<int64_t> frames;    // when each frame was shown
    bool due = false;               // something to show

    bool TakeInput(milliseconds wait) override {
        if (wait.count() > 0) {
            waits.push_back(wait.count());
            const int64_t end = now_ms + wait.count();
            now_ms = !arrivals.empty() && arrivals.front() <= end
                         ? std::max(now_ms, arrivals.front())
                         : end;
        }
        bool any = false;
        while (!arrivals.empty() && arrivals.front() <= now_ms) {
            arrivals.erase(arrivals.begin());
            any = true;
        }
        return any;
    }
    bool RenderDue() const override { return due; }
    void Render() override {
        frames.push_back(now_ms);
        due = false;
    }
    void Delay(int) override {}
    daytime::TimeOfDay Now() override { return {}; }
    std::chrono::nanoseconds MonotonicNow() override { return milliseconds{now_ms}; }
};

// Pointer reads with nothing new wait the idle wait, after a second with
// nothing arriving or shown a second at a time, and input ends a wait at
// once; a read that finds input, and one with readings still to read, do not
// wait.
TEST(DisplayPump, IdleReadsWaitThenRestAndInputEndsTheWait) {
    FakeDisplay d;
    graphics::DisplayPump pump(d);
    pump.Open(d);
    d.arrivals = {5, 3500};
    std::vector<int64_t> found_at;
    while (d.now_ms < 4000) {
        const size_t left = d.arrivals.size();
        pump.ReadPointer();
        if (d.arrivals.size() != left) found_at.push_back(d.now_ms);
    }
    EXPECT_EQ(found_at, (std::vector<int64_t>{5, 3500}));
    const int64_t idle = platform::pacing::kPointerIdleWait.count();
    const int64_t rest = platform::pacing::kRestWait.count();
    ASSERT_GE(d.waits.size(), 4u);
    EXPECT_EQ(d.waits.front(), idle);
    EXPECT_EQ(d.waits[1], idle) << "the read after one that found input waits";
    EXPECT_NE(std::find(d.waits.begin(), d.waits.end(), rest), d.waits.end()) << "no rest";
    const size_t waits = d.waits.size();
    pump.ReadPointer(true);
    EXPECT_EQ(d.waits.size(), waits) << "a reading waits to be read";
}

// Frames are shown when the program comes back for input, before it takes
// what came, at most once per frame interval; a wait with a frame to show
// ends when it falls due.
TEST(DisplayPump, OneFrameAnIntervalAndAWaitEndsWhenOneFallsDue) {
    FakeDisplay d;
    graphics::DisplayPump pump(d);
    pump.Open(d);
    const int64_t frame = platform::pacing::kFrameInterval.count();
    d.due = true;
    pump.ReadPointer();
    EXPECT_EQ(d.frames, std::vector<int64_t>{0}) << "the first at once";
    d.now_ms = 3;
    d.due = true;  // drawn again at once
    pump.Poll(milliseconds{100});
    EXPECT_EQ(d.waits.back(), frame - 3);
    EXPECT_EQ(d.frames.size(), 1u) << "none within the interval";
    pump.Poll(milliseconds{0});
    EXPECT_EQ(d.frames, (std::vector<int64_t>{0, frame}));
    // Input taken is shown at the next read, with what the program drew for it.
    d.due = false;
    d.arrivals = {2 * frame + 5};
    pump.Poll(milliseconds{100});
    EXPECT_EQ(d.now_ms, 2 * frame + 5);
    d.due = true;
    EXPECT_EQ(d.frames.size(), 2u);
    pump.ReadPointer();
    EXPECT_EQ(d.frames, (std::vector<int64_t>{0, frame, 2 * frame + 5}));
}

}  // namespace
