/*
 * Gives the time of day, from the current Context's clock device or as local time from the
 * system's realtime clock.
 */
#include "platform/daytime.h"

#include <time.h>

#include "platform/core/context.h"

namespace daytime {

TimeOfDay now() { return platform::core::Ctx().devices.clock.Now(); }

TimeOfDay FromSystemClock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TimeOfDay t;
    t.hour = static_cast<uint8_t>(local.tm_hour);
    t.minute = static_cast<uint8_t>(local.tm_min);
    // A leap second, reported as 60, is held at 59.
    t.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Nanoseconds to hundredths: 987'654'321 gives 98.
    t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10'000'000);
    return t;
}

}  // namespace daytime
