/*
 * Sleeps out whole delays and reads the system's clocks.
 */
#include "platform/core/system_clock.h"

#include <time.h>

#include <cerrno>

namespace platform {

void SystemClock::Delay(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    // A signal ends the sleep early with EINTR and leaves the remaining time in left, so the next
    // round sleeps only that.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

daytime::TimeOfDay SystemClock::Now() { return daytime::FromSystemClock(); }

std::chrono::nanoseconds SystemClock::MonotonicNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds{ts.tv_sec} + std::chrono::nanoseconds{ts.tv_nsec};
}

}  // namespace platform
