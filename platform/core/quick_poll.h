// What keypressed answers without a call into the platform core (keyboard.h),
// kept by the pacer of the running program: a working loop's poll (output
// since the last one) while no key waits, the console is the only input
// source and it has an arrival flag, which is down. After `looks` such
// answers the poll goes to the core, which looks at the clock once they make
// a stride and asks the console at its rule (pacer.h).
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
