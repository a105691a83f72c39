// What keypressed answers without a call into the platform core (keyboard.h),
// kept by the pacer of the running program: a working loop's poll (output
// since the last one) while no key waits, the console is the only input
// source and it signals arrivals, of which none came. Every `looks` such
// answers the core looks at the frame clock.
#pragma once

#include <csignal>
#include <cstdint>

namespace platform::core {

struct QuickPoll {
    bool output = false;  // output since the last poll
    bool armed = false;   // the conditions above, but for arrivals and output
    uint8_t looks = 0;    // answers left before the core's turn
    const volatile sig_atomic_t* arrival = nullptr;  // the console's, while armed
};

}  // namespace platform::core
