/*
 * Sets one handler on the fault signals and keeps the earlier ones in before_, which Remove and
 * PassOn put back.
 */
#include "platform/core/fault_handlers.h"

namespace platform::core {

void FaultChain::Install(Handler handler) {
    // A second install would save this handler as its own predecessor, and PassOn would lead back
    // to it.
    if (installed_) return;
    installed_ = true;
    struct sigaction fault {};
    sigemptyset(&fault.sa_mask);
    fault.sa_sigaction = handler;
    fault.sa_flags = SA_SIGINFO;
    for (size_t i = 0; i < std::size(kFaultSignals); ++i)
        sigaction(kFaultSignals[i], &fault, &before_[i]);
}

void FaultChain::Remove(Handler handler) {
    if (!installed_) return;
    installed_ = false;
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        struct sigaction now {};
        sigaction(kFaultSignals[i], nullptr, &now);
        // A handler set over this one since then stays in place.
        if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == handler)
            sigaction(kFaultSignals[i], &before_[i], nullptr);
    }
}

void FaultChain::PassOn(int signal, const siginfo_t* info) {
    for (size_t i = 0; i < std::size(kFaultSignals); ++i)
        if (kFaultSignals[i] == signal) sigaction(signal, &before_[i], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace platform::core
