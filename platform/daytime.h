// Time of day, local time.
#pragma once

#include <cstdint>

namespace daytime {

struct TimeOfDay {
    uint8_t hour = 0;        // 0..23
    uint8_t minute = 0;      // 0..59
    uint8_t second = 0;      // 0..59
    uint8_t hundredths = 0;  // 0..99
};

TimeOfDay now();

// The system clock's local time of day, hundredths included (for backends).
TimeOfDay FromSystemClock();

}  // namespace daytime
