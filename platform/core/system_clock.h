// The system's clock as a provider: waits sleep, the time of day is local
// time, the monotonic time is the system's monotonic clock.
#pragma once

#include "platform/core/backend.h"

namespace platform {

class SystemClock : public Clock {
public:
    void Delay(int milliseconds) override;
    daytime::TimeOfDay Now() override;
    std::chrono::nanoseconds MonotonicNow() override;
};

}  // namespace platform
