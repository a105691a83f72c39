// talumo in-process on the scripted keyboard: prompts and refusals, the
// calculation screen and its progress, the listing and result file, the
// closing screens, interruption and the ways the program stops.
#include "talumo/talumo.h"

#include <sys/stat.h>

#include <map>
#include <vector>

#include "bigcalc/calculator.h"
#include "platform/keys.h"
#include "platform/model/pacing.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/calculator_fixture.h"

namespace {

using bigcalc::testing::AfterStep;
using bigcalc::testing::CursorOf;
using bigcalc::testing::ExactPower;
using bigcalc::testing::FileBytes;
using bigcalc::testing::Position;
using bigcalc::testing::ResultFile;
using bigcalc::testing::Rows;
using bigcalc::testing::WhenWaiting;
using bigcalc::testing::WriteFileBytes;

// Runs talumo::Main inside the test process on a scripted backend and checks the screen, the exit
// code and TALUMO.TXT afterwards. A test queues typing, key presses or a break on backend before
// it calls Run(), and conditions such as AfterStep and WhenWaiting fix the moment a key arrives.
// When the script runs out while the program still wants input, Run() returns kStillWaiting and
// the screen of that moment can be read. Tests that loop over cases assign a new ScriptedBackend
// before each run, so that no typing or screen text carries over.
constexpr int kStillWaiting = platform::kScriptExhausted;
const std::string kTitle = "TALUMO v1.1 - (c) Pracownia Obliczen 2026";

using Talumo = bigcalc::testing::CalculatorRun<talumo::Main>;

// The line is read as one number: from "2 3" the base takes 2, and the 3 does not go on to answer
// the exponent prompt, which still waits. The cursor's column shows the space after the prompt
// that the row's text leaves out: 24 characters and a space put it at column 26.
TEST_F(Talumo, StartScreenPromptsOnTheNumberLine) {
    EXPECT_EQ(kTitle.size(), 41u);
    backend.Type("2 3\r");
    EXPECT_EQ(Run(), kStillWaiting);
    EXPECT_EQ(Rows(screen(), 1, 5), kTitle +
                                        ".\n"
                                        "Argumenty musza byc liczbami naturalnymi, dodatnimi!\n"
                                        "Podaj podstawe potegi  : 2 3\n"
                                        "Podaj wykladnik potegi :\n"
                                        "\n");
    EXPECT_EQ(CursorOf(screen()), (Position{4, 26}));
    EXPECT_EQ(talumo::Base, 2);
}

struct RefusalCase {
    const char* name;
    const char* typed;
    // Expected text by screen row. Rows that are not listed are not checked.
    std::map<int, std::string> rows;
};

// Row numbers follow from the echo: each Enter moves down a row and a refusal takes one more, so
// after "-3" on row 3 the message is on row 4 and the prompt again on row 5. An empty line brings
// no new prompt, which is why the 7 after two of them stands alone on row 5. Both 2^49813,
// accepted in TheLargestPowerTheStoreHolds, and 2^49814, refused here, have 14996 digits, so the
// bound is not a plain comparison of the digit count with 15000.
const RefusalCase kRefusals[] = {
    {"negative base",
     "-3\r",
     {{3, "Podaj podstawe potegi  : -3"},
      {4, "Podstawa musi byc liczba od 0 do 1000000!"},
      {5, "Podaj podstawe potegi  :"}}},
    {"base above the design range",
     "1000001\r1000000\r",
     {{3, "Podaj podstawe potegi  : 1000001"},
      {4, "Podstawa musi byc liczba od 0 do 1000000!"},
      {5, "Podaj podstawe potegi  : 1000000"},
      {6, "Podaj wykladnik potegi :"}}},
    {"exponent 0, then negative",
     "0\r0\r-2\r",
     {{3, "Podaj podstawe potegi  : 0"},
      {4, "Podaj wykladnik potegi : 0"},
      {5, "Wykladnik musi byc liczba dodatnia!"},
      {6, "Podaj wykladnik potegi : -2"},
      {7, "Wykladnik musi byc liczba dodatnia!"},
      {8, "Podaj wykladnik potegi :"}}},
    {"a result the store cannot reach",
     "2\r49814\r",
     {{4, "Podaj wykladnik potegi : 49814"},
      {5, "Za duzy wynik dla pamieci 15000 cyfr!"},
      {6, "Podaj wykladnik potegi :"}}},
    {"empty lines are skipped, not refused",
     "\r\r7\r",
     {{3, "Podaj podstawe potegi  :"}, {5, "7"}, {6, "Podaj wykladnik potegi :"}}},
};

TEST_F(Talumo, RefusedValuesAskTheSamePromptAgain) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.name);
        backend = platform::ScriptedBackend{};
        backend.Type(c.typed);
        EXPECT_EQ(Run(), kStillWaiting);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(screen().RowText(row), text) << "row " << row;
    }
}

TEST_F(Talumo, RefusedValuesAreNotUsed) {
    backend.Type("-3\r2\r0\r10\r");
    // The key must wait for the listing's end. Typed ahead with the numbers, it would be taken by
    // the first poll of the calculation and interrupt it.
    backend.Press('x', WhenWaiting());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, "2^10", "1024"));
}

struct ResultCase {
    const char* name;
    int32_t base, exponent;
};

// The lengths sit at the edges of the 80-column listing: 2^263 has 80 digits and 2^266 has 81.
// 7^2000 has 1691 digits, which take 22 rows, one more than the window holds, so its first row has
// scrolled away.
const ResultCase kResults[] = {
    {"2^10", 2, 10},
    {"base 0", 0, 5},
    {"base 1 with a large exponent", 1, 5000},
    {"steps that change nothing on the screen", 1, 300000},
    {"exponent 1 gives the base", 1000000, 1},
    {"80 digits: one full line", 2, 263},
    {"81 digits: a full line and one digit", 2, 266},
    {"more digits than the listing window shows", 7, 2000},
};

TEST_F(Talumo, ListsTheResultAndWritesItsFile) {
    for (const ResultCase& c : kResults) {
        SCOPED_TRACE(c.name);
        backend = platform::ScriptedBackend{};
        backend.Type(std::to_string(c.base) + "\r" + std::to_string(c.exponent) + "\r");
        EXPECT_EQ(Run(), kStillWaiting);  // waiting for the key after the listing

        const std::string digits = ExactPower(c.base, c.exponent);
        const std::string operation = std::to_string(c.base) + "^" + std::to_string(c.exponent);
        EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, operation, digits));

        std::string head = "Dzialanie           : " + operation;
        // The title has 41 characters, so padding the operation to 39 makes row 1 exactly 80 wide,
        // with the title ending at the right edge.
        head.resize(39, ' ');
        EXPECT_EQ(screen().RowText(1), head + kTitle);
        EXPECT_EQ(screen().RowText(2), "Obliczam            : 100.00%");
        EXPECT_EQ(screen().RowText(3), "Ilosc cyfr w wyniku : " + std::to_string(digits.size()));
        // The name in brackets is 14 characters long, which leaves 33 line characters on both
        // sides: 33 + 14 + 33 = 80. The row is compared as bytes because 0xCD is the double line
        // in code page 437, not UTF-8 text.
        std::string rule(80, '\xCD');
        rule.replace(33, 14, "[ TALUMO.TXT ]");
        EXPECT_EQ(screen().RowBytes(4), rule);

        // The listing keeps the last 21 rows of 80 digits in view.
        const size_t rows = (digits.size() + 79) / 80;
        // The window is rows 5 to 25. With 22 rows of digits, firstShown is 1 and digit 80,
        // counted from 0, opens screen row 5.
        const size_t firstShown = rows > 21 ? rows - 21 : 0;
        for (size_t r = firstShown; r < rows; ++r) {
            EXPECT_EQ(screen().RowText(static_cast<int>(5 + r - firstShown)),
                      digits.substr(r * 80, 80))
                << "listing row " << r;
        }
    }
}

TEST_F(Talumo, ProgressAfterEveryStep) {
    struct Shown {
        int step;
        const char* percentage;  // row 2
        // Null leaves the digit count unchecked for that step.
        const char* count;       // row 3, or null
    };
    struct Case {
        const char* name;
        const char* typed;
        std::vector<Shown> shown;
    };
    // Step 1 has no poll before it, so it shows here only as the last step
    // (ListsTheResultAndWritesItsFile: exponent 1).
    const Case cases[] = {
        {"2^4", "2\r4\r", {{2, "50.00%", "1"}, {3, "75.00%", "1"}, {4, "100.00%", "2"}}},
        {"7^3", "7\r3\r", {{2, "66.67%", "2"}, {3, "100.00%", "3"}}},
        {"exponent 200", "3\r200\r", {{2, "1.00%", "1"}, {3, "1.50%", "2"}}},
        {"exponent 100000",
         "1\r100000\r",
         {{2, "0.00%", "1"}, {4, "0.00%", nullptr}, {6, "0.01%", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Shown& shown : c.shown) {
            SCOPED_TRACE("step " + std::to_string(shown.step));
            // A Ctrl-Break that comes at the poll after step n ends the run
            // there with "^C" behind the digit count.
            backend = platform::ScriptedBackend{};
            backend.Type(c.typed);
            backend.Break(AfterStep(shown.step));
            EXPECT_EQ(Run(), 255);
            EXPECT_EQ(bigcalc::StepNumber, shown.step);
            EXPECT_EQ(screen().RowText(2),
                      std::string("Obliczam            : ") + shown.percentage);
            if (shown.count != nullptr) {
                EXPECT_EQ(screen().RowText(3),
                          std::string("Ilosc cyfr w wyniku : ") + shown.count + "^C");
            }
            // No file may exist even when the break follows the last step, as in 2^4 at step 4:
            // the result is written after the final poll.
            EXPECT_FALSE(FileBytes("TALUMO.TXT").has_value());
        }
    }
}

TEST_F(Talumo, ClosingScreenAfterAKey) {
    struct Case {
        const char* name;
        uint16_t key;
    };
    // One press of either kind has to be enough to leave the listing, whether or not the key has a
    // character.
    const Case cases[] = {{"letter", keys::ForCharacter('x')}, {"extended key", keys::kF1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = platform::ScriptedBackend{};
        backend.Type("2\r10\r");
        backend.Press(c.key, WhenWaiting());
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Rows(screen(), 1, 4), "\n" + kTitle + ".\nWynik w pliku TALUMO.TXT.\n\n");
        EXPECT_EQ(CursorOf(screen()), (Position{4, 1}));
    }
}

TEST_F(Talumo, AKeystrokeInterruptsTheRun) {
    const std::string earlier = "earlier result\r\n";
    struct Case {
        const char* name;
        int afterStep;    // the key comes at the poll after this step
        bool typedAhead;  // typed right after the exponent's Enter
        int32_t stepsDone;
    };
    // The run polls once after every step but the last, and once more after the loop.
    const Case cases[] = {
        {"during step 5", 5, false, 5},
        {"during the last step", 10, false, 10},
        {"typed ahead: after the first step", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = platform::ScriptedBackend{};
        WriteFileBytes("TALUMO.TXT", earlier);
        // The unusual mode serves as a marker: an interrupted run must leave both the contents and
        // the permissions of the earlier file as they were.
        chmod("TALUMO.TXT", 0444);
        if (c.typedAhead) {
            backend.Type("2\r10\rx");
        } else {
            backend.Type("2\r10\r");
            backend.Press('x', AfterStep(c.afterStep));
        }
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(bigcalc::StepNumber, c.stepsDone);
        EXPECT_EQ(Rows(screen(), 1, 3), "\nOperacja przerwana!\n\n");
        EXPECT_EQ(CursorOf(screen()), (Position{3, 1}));
        EXPECT_EQ(FileBytes("TALUMO.TXT"), earlier);
        struct stat st {};
        ASSERT_EQ(stat("TALUMO.TXT", &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        // Makes the file writable again, so that the next case can write its earlier contents.
        chmod("TALUMO.TXT", 0644);
    }
}

// On a console that signals arrivals (the terminal) and on one whose flag
// stays down (the page) the run's polls are mostly answered inline; a key or
// a break that comes after step 100 of 1000 still ends the run within two
// strides of quick answers.
TEST_F(Talumo, AKeyOrABreakIsSeenWithinTheQuickAnswers) {
    using Arrivals = platform::ScriptedBackend::Arrivals;
    // The allowed delay is counted in steps, not in time, so the test does not depend on the
    // machine's speed.
    constexpr int kDue = 100, kWithin = 2 * platform::pacing::kClockLookEvery;
    for (Arrivals arrivals : {Arrivals::kSignalled, Arrivals::kHeldDown}) {
        for (bool is_break : {false, true}) {
            SCOPED_TRACE(std::string(arrivals == Arrivals::kSignalled ? "signalled" : "held down") +
                         (is_break ? ", break" : ", key"));
            backend = platform::ScriptedBackend{};
            backend.SetArrivals(arrivals);
            backend.Type("2\r1000\r");
            if (is_break) {
                backend.Break(AfterStep(kDue));
            } else {
                backend.Press('x', AfterStep(kDue));
            }
            EXPECT_EQ(Run(), is_break ? 255 : 0);
            EXPECT_GE(bigcalc::StepNumber, kDue);
            EXPECT_LE(bigcalc::StepNumber, kDue + kWithin);
            // At least 100 steps have passed by now, so fewer than 50 polls at the backend show
            // that many were answered without asking it.
            EXPECT_LT(backend.input_polls(), 50);
            if (is_break) {
                // Only the end of the row is compared, since the exact step, and with it the digit
                // count, may vary within the allowed delay.
                EXPECT_TRUE(screen().RowText(3).ends_with("^C"));
            } else {
                EXPECT_EQ(screen().RowText(2), "Operacja przerwana!");
            }
            EXPECT_FALSE(FileBytes("TALUMO.TXT").has_value());
        }
    }
}

TEST_F(Talumo, AKeyAfterTheLastStepDoesNotInterrupt) {
    backend.Type("2\r10\r");
    backend.Press('x', WhenWaiting());  // the run's last poll has passed
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(screen().RowText(3), "Wynik w pliku TALUMO.TXT.");
}

TEST_F(Talumo, ReplacesAReadOnlyResultFile) {
    WriteFileBytes("TALUMO.TXT", "old");
    // An ordinary user cannot open a 0444 file for writing, so the program has to get past the
    // mode to store its result. An interrupted run, by contrast, leaves such a file alone.
    chmod("TALUMO.TXT", 0444);
    backend.Type("2\r10\r");
    backend.Press('x', WhenWaiting());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, "2^10", "1024"));
}

TEST_F(Talumo, NotANumberIsRuntimeError106) {
    backend.Type("12a\r");
    EXPECT_EQ(Run(), 106);
    // rfind from position 0 matches at the very start only, so nothing may precede the message.
    // The address after "at" is left out of the comparison.
    EXPECT_EQ(backend.standard_output().rfind("Runtime error 106 at ", 0), 0u)
        << backend.standard_output();
}

TEST_F(Talumo, CtrlBreakAtThePromptEndsWith255) {
    // There is no Enter, so the break meets a half-typed number: "^C" follows the 12 and the
    // cursor moves to the start of the next row.
    backend.Type("12");
    backend.Break(WhenWaiting());
    EXPECT_EQ(Run(), 255);
    EXPECT_EQ(screen().RowText(3), "Podaj podstawe potegi  : 12^C");
    EXPECT_EQ(CursorOf(screen()), (Position{4, 1}));
    EXPECT_FALSE(FileBytes("TALUMO.TXT").has_value());
}

TEST_F(Talumo, TheLargestPowerTheStoreHolds) {
    // One exponent higher is refused at the prompt, so this run works at the very edge of the
    // store.
    backend.Type("2\r49813\r");
    EXPECT_EQ(Run(), kStillWaiting);
    EXPECT_EQ(FileBytes("TALUMO.TXT"), ResultFile(kTitle, "2^49813", ExactPower(2, 49813)));
    EXPECT_EQ(screen().RowText(3), "Ilosc cyfr w wyniku : 14996");
}

}  // namespace
