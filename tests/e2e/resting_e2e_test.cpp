// The console programs at rest: at each kind of wait, after a second with
// nothing typed, a resize and a break sent from outside are acted on.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/pty_harness.h"
#include "tests/support/scratch_directory.h"

namespace {

using e2e::kDefaultWait;
using namespace std::chrono_literals;

struct Wait {
    const char* name;
    const char* program;
    const char* typed;  // to reach the wait, once the first prompt shows
    int row;            // shows `text` at the wait
    const char* text;
    bool breaks_at_once;  // a break ends it with no more keys (else at the next line shown)
};

constexpr Wait kWaits[] = {
    {"talumo at its prompt", "talumo", "", 3, "Podaj podstawe potegi  :", true},
    {"talumo after the listing", "talumo", "2\r10\r", 3, "Ilosc cyfr w wyniku : 4", true},
    {"kevrid at its prompt", "kevrid", "", 3, "Podaj argument :", true},
    {"vortell at its entry", "vortell", "", 10, "Podaj haslo:", false},
};

class Resting : public test_support::InScratchDirectory {
protected:
    e2e::Options Of(const Wait& w) const {
        return {.path = e2e::BinaryPath(w.program),
                .cwd = dir().string(),
                .env = {"SDL_AUDIODRIVER=dummy"}};
    }
    // The program at the wait, and resting there: a build whose waits do not
    // grow never rests, and the case goes on after the safety net.
    static void Reach(e2e::PtyProcess& p, const Wait& w) {
        ASSERT_TRUE(p.WaitForText("Podaj", kDefaultWait)) << p.ScreenText();
        p.Send(w.typed);
        ASSERT_TRUE(p.WaitForRow(w.row, w.text, kDefaultWait)) << p.ScreenText();
        p.WaitUntilWaitingAtLeast(1000ms, 5s);
    }
};

TEST_F(Resting, AResizeIsDrawnAgain) {
    for (const Wait& w : kWaits) {
        SCOPED_TRACE(w.name);
        e2e::PtyProcess p(Of(w));
        Reach(p, w);
        const size_t before = p.BytesReceived();
        p.Resize(30, 100);
        EXPECT_TRUE(p.WaitUntil(
            [&] { return p.Output().find("\x1b[2J", before) != std::string::npos; }, kDefaultWait))
            << "not drawn again";
        EXPECT_TRUE(p.WaitForRow(w.row, w.text, kDefaultWait)) << p.ScreenText();
    }
}

TEST_F(Resting, ABreakFromOutsideEndsTheProgram) {
    for (const Wait& w : kWaits) {
        SCOPED_TRACE(w.name);
        e2e::PtyProcess p(Of(w));
        Reach(p, w);
        p.Signal(SIGINT);
        if (!w.breaks_at_once) p.Send("b\r");
        EXPECT_EQ(p.WaitExit(kDefaultWait), 255) << p.ScreenText();
        EXPECT_TRUE(p.WaitForText("^C", kDefaultWait)) << p.ScreenText();
    }
}

}  // namespace
