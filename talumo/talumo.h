// talumo: the exact power calculator, from the start screen to its exit.
#pragma once

#include <cstdint>

namespace talumo {

extern int32_t Base;      // as read, 0 to 1000000
extern int32_t Exponent;  // as read, 1 or more, small enough for the store

void Main();

}  // namespace talumo
