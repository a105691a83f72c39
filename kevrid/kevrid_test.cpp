// kevrid in-process on the scripted keyboard: what sets it apart from talumo
// (texts, one prompt, the step number as factor, its own file) and its bound.
#include "kevrid/kevrid.h"

#include <map>

#include "bigcalc/calculator.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/calculator_fixture.h"

namespace {

using bigcalc::testing::CursorOf;
using bigcalc::testing::ExactFactorial;
using bigcalc::testing::FileBytes;
using bigcalc::testing::Position;
using bigcalc::testing::ResultFile;
using bigcalc::testing::Rows;
using bigcalc::testing::WriteFileBytes;

// Exit code of a run whose script is used up: the program was still waiting for a key, so its last
// screen can be examined.
constexpr int kStillWaiting = platform::kScriptExhausted;
using bigcalc::testing::AfterStep;
using bigcalc::testing::WhenWaiting;
const std::string kTitle = "KEVRID v1.1 - (c) Pracownia Obliczen 2026";

using Kevrid = bigcalc::testing::CalculatorRun<kevrid::Main>;

// No Enter is typed, so the line stays open with its echo on the screen.
TEST_F(Kevrid, StartScreenHasOnePrompt) {
    backend.Type("25");
    EXPECT_EQ(Run(), kStillWaiting);
    EXPECT_EQ(Rows(screen(), 1, 4), kTitle +
                                        ".\n"
                                        "Argument musi byc liczba naturalna, dodatnia!\n"
                                        "Podaj argument : 25\n"
                                        "\n");
    // The prompt takes 17 columns and the two digits 18 and 19, which leaves the cursor in column
    // 20.
    EXPECT_EQ(CursorOf(screen()), (Position{3, 20}));
}

// Covers both limits: 0 is the highest number refused as not positive, 4640 the lowest refused as
// too large.
TEST_F(Kevrid, RefusedArgumentsAskAgain) {
    backend.Type("0\r-5\r4640\r");
    EXPECT_EQ(Run(), kStillWaiting);
    EXPECT_EQ(Rows(screen(), 3, 9),
              "Podaj argument : 0\n"
              "Argument musi byc liczba dodatnia!\n"
              "Podaj argument : -5\n"
              "Argument musi byc liczba dodatnia!\n"
              "Podaj argument : 4640\n"
              "Za duzy wynik dla pamieci 15000 cyfr, najwyzej 4639!\n"
              "Podaj argument :\n");
}

TEST_F(Kevrid, ListsTheFactorialAndWritesItsFile) {
    const int32_t arguments[] = {1, 3, 4, 10, 25, 100, 1000, 4639};
    for (const int32_t n : arguments) {
        SCOPED_TRACE(std::to_string(n) + "!");
        // A new backend gives each run its own script. The result file stays from one argument to
        // the next, so the comparison also shows that it is replaced whole.
        backend = platform::ScriptedBackend{};
        backend.Type(std::to_string(n) + "\r");
        EXPECT_EQ(Run(), kStillWaiting);
        const std::string digits = ExactFactorial(n);
        EXPECT_EQ(FileBytes("KEVRID.TXT"), ResultFile(kTitle, std::to_string(n) + "!", digits));
        EXPECT_EQ(FileBytes("TALUMO.TXT"), std::nullopt);
        std::string head = "Dzialanie           : " + std::to_string(n) + "!";
        // The title has 41 characters, so padding the left part to 39 makes it end in column 80.
        head.resize(39, ' ');
        EXPECT_EQ(screen().RowText(1), head + kTitle);
        EXPECT_EQ(screen().RowText(2), "Obliczam            : 100.00%");
        EXPECT_EQ(screen().RowText(3), "Ilosc cyfr w wyniku : " + std::to_string(digits.size()));
        std::string rule(80, '\xCD');
        // The label has 14 characters; 33 rule characters remain on each side, 80 in all.
        rule.replace(33, 14, "[ KEVRID.TXT ]");
        EXPECT_EQ(screen().RowBytes(4), rule);
        // Longer results take several rows, so their digits are compared in the file only.
        if (digits.size() <= 80) {
            EXPECT_EQ(screen().RowText(5), digits);
        }
    }
}

TEST_F(Kevrid, ProgressMultipliesByTheStepNumber) {
    // 3!: 33.33% (shown only as a passing state), 66.67%, 100.00%; 1, 1, 1 digits.
    backend.Type("3\r");
    // The break comes with two of three steps done: 2 / 3 shows as 66.67%, and the product 2 has
    // one digit. The ^C lands directly behind that count, where the cursor stood.
    backend.Break(AfterStep(2));
    EXPECT_EQ(Run(), 255);
    EXPECT_EQ(screen().RowText(2), "Obliczam            : 66.67%");
    EXPECT_EQ(screen().RowText(3), "Ilosc cyfr w wyniku : 1^C");
    backend = platform::ScriptedBackend{};
    backend.Type("3\r");
    // The same input without the break runs through all three factors, 1 * 2 * 3, and ends at 6.
    EXPECT_EQ(Run(), kStillWaiting);
    EXPECT_EQ(screen().RowText(3), "Ilosc cyfr w wyniku : 1");
    EXPECT_EQ(screen().RowText(5), "6");
}

TEST_F(Kevrid, ClosingScreens) {
    // A file of the other program is put there first, to show that this one leaves it alone.
    WriteFileBytes("TALUMO.TXT", "the other program's");
    backend.Type("10\r");
    // The key is held back until the program waits at the finished result; pressed during the
    // steps it would interrupt the calculation, as in the second half.
    backend.Press('x', WhenWaiting());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Rows(screen(), 1, 3), "\n" + kTitle + ".\nWynik w pliku KEVRID.TXT.\n");
    EXPECT_EQ(FileBytes("TALUMO.TXT"), "the other program's");

    backend = platform::ScriptedBackend{};
    backend.Type("100\r");
    backend.Press('x', AfterStep(4));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Rows(screen(), 1, 3), "\nOperacja przerwana!\n\n");
    // The interrupted 100! wrote nothing: the file still holds 10! from the first half, so the
    // order of the two runs matters.
    EXPECT_EQ(FileBytes("KEVRID.TXT"), ResultFile(kTitle, "10!", "3628800"));
}

}  // namespace
