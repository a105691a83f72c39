// The three calculations that fill the calculators' store, which the
// arithmetic benchmarks run.
#pragma once

#include <cstdint>

namespace bench {

struct Workload {
    const char* name;
    bool factorial;
    int32_t base;
    int32_t steps;
};

inline constexpr Workload kWorkloads[] = {
    {"4639!", true, 0, 4639},
    {"2^49813", false, 2, 49813},
    {"999999^2499", false, 999999, 2499},
};

// The factor of step k (1 to steps).
inline int32_t Factor(const Workload& w, int32_t k) { return w.factorial ? k : w.base; }

}  // namespace bench
