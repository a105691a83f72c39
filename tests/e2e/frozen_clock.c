/* Preloaded into a program under test: the wall clock stands at
   FROZEN_REALTIME seconds since the epoch, so that a run seeded from the time
   of day builds the same scene every time. Every other clock runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

int clock_gettime(clockid_t id, struct timespec* ts) {
    static int (*real)(clockid_t, struct timespec*);
    if (real == NULL)
        real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const char* frozen = getenv("FROZEN_REALTIME");
    if (id == CLOCK_REALTIME && frozen != NULL) {
        ts->tv_sec = atol(frozen);
        ts->tv_nsec = 0;
        return 0;
    }
    return real(id, ts);
}
