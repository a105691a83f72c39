#include "platform/core/fault_handlers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace {

using platform::core::FaultHandlers;

int g_trace_fd = -1;  // what the cleanups did, in the order they did it
void First() { (void)!write(g_trace_fd, "first ", 6); }
void Second() { (void)!write(g_trace_fd, "second ", 7); }

// Two sets, as a result file's over the terminal's: a fault meets the later
// set's cleanup, then the earlier's, then the default action; a set removed
// is out of the chain.
TEST(FaultHandlers, ChainToTheHandlersFromBefore) {
    struct Case {
        int signal;
        bool real;  // a fault of the program itself, not one sent
        bool second_removed;
        std::string trace;
    };
    const Case cases[] = {
        {SIGSEGV, true, false, "second first "},
        {SIGFPE, false, false, "second first "},
        {SIGBUS, false, true, "first "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        int trace[2];
        ASSERT_EQ(pipe2(trace, O_CLOEXEC | O_NONBLOCK), 0);
        g_trace_fd = trace[1];
        EXPECT_DEATH(
            {
                FaultHandlers<First>::Install();
                FaultHandlers<Second>::Install();
                if (c.second_removed) FaultHandlers<Second>::Remove();
                if (c.real) {
                    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    *static_cast<volatile char*>(page) = 1;
                }
                raise(c.signal);
            },
            "");
        char text[64];
        ssize_t n = read(trace[0], text, sizeof text);
        EXPECT_EQ(std::string(text, n > 0 ? n : 0), c.trace);
        close(trace[0]);
        close(trace[1]);
    }
}

}  // namespace
