// kevrid: the exact factorial calculator, from the start screen to its exit.
#pragma once

#include <cstdint>

namespace kevrid {

extern int32_t Argument;  // as read, 1 to the largest factorial the store holds

void Main();

}  // namespace kevrid
