// Handlers for the signals of a crash that do a cleanup of their own first,
// then pass the fault on to the handler from before theirs (the default, a
// sanitizer's report, or another such cleanup). Returning from a real fault
// runs the failing instruction again, which then meets that handler; a sent
// signal is sent again.
#pragma once

#include <signal.h>

#include <iterator>

namespace platform::core {

inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The handlers from before one handler of the fault signals.
class FaultChain {
public:
    using Handler = void (*)(int, siginfo_t*, void*);
    // Does nothing while installed.
    void Install(Handler handler);
    // Those from before back, on each signal that still has `handler`.
    void Remove(Handler handler);
    // From `handler`: the one from before back, and a sent signal sent again.
    void PassOn(int signal, const siginfo_t* info);

private:
    struct sigaction before_[std::size(kFaultSignals)];
    bool installed_ = false;
};

// The fault handlers that run `Cleanup` (async-signal-safe), one set for each.
template <void (*Cleanup)()>
class FaultHandlers {
public:
    static void Install() { chain_.Install(OnFault); }
    static void Remove() { chain_.Remove(OnFault); }

private:
    static void OnFault(int signal, siginfo_t* info, void*) {
        Cleanup();
        chain_.PassOn(signal, info);
    }
    static inline FaultChain chain_;
};

}  // namespace platform::core
