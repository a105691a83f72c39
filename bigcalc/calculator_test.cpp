// The shared calculator pieces where the programs cannot reach them: the
// store's bound inside a run, texts of values that are no digit, WriteAt.
#include "bigcalc/calculator.h"

#include <functional>
#include <limits>

#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/calculator_fixture.h"
#include "tests/support/scripted_run.h"

namespace {

using bigcalc::testing::FileBytes;
using bigcalc::testing::WriteFileBytes;

const bigcalc::Calculator kPower{"TESTPW", "POWER.TXT", false};
const bigcalc::Calculator kFactorial{"TESTFC", "FACT.TXT", true};

using platform::testing::RunScripted;

class Calculator : public test_support::InScratchDirectory {
protected:
    platform::ScriptedBackend backend;
};

// The file is seeded with other contents first, so finding them unchanged shows that the run ended
// inside CalculationRun, before WriteResult could create the file anew.
TEST_F(Calculator, ARunStopsBeforeAStepPastTheStore) {
    struct Case {
        const char* name;
        const bigcalc::Calculator* calculator;
        int32_t factor, target;
        int32_t stoppedAt;  // the step that would have crossed the bound
    };
    // The factorial ignores its factor of 0, since step k multiplies by k. In the last case the
    // number before step 2500 has 6 * 2499 + 1 = 14995 digits, and the step would make it 6 * 2500
    // + 1 = 15001.
    const Case cases[] = {
        {"4640!", &kFactorial, 0, 4640, 4640},
        {"2^49814: from 14996 digits", &kPower, 2, 60000, 49814},
        {"1000000^2500: from 14995 to 15001 digits", &kPower, 1000000, 2600, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = platform::ScriptedBackend{};
        const std::string fileName(c.calculator->fileName);
        WriteFileBytes(fileName, "earlier");
        const int code = RunScripted(backend, [&] {
            bigcalc::StartCalculator(*c.calculator);
            // These follow StartCalculator because it zeroes the target and the factor and empties
            // the operation text.
            bigcalc::StepTarget = c.target;
            bigcalc::StepFactor = c.factor;
            bigcalc::OperationText.Append("x");
            bigcalc::ShowCalculationScreen();
            bigcalc::CalculationRun();
            bigcalc::WriteResult();
        });
        EXPECT_EQ(code, 1);
        // CalculationRun counts a step before checking that it fits, so StepNumber names the
        // refused step, not the last one done.
        EXPECT_EQ(bigcalc::StepNumber, c.stoppedAt);
        EXPECT_EQ(backend.screen().RowText(2), "Wynik ma wiecej cyfr, niz miesci pamiec!");
        // The closing screen leaves row 1 blank, writes the message on row 2 and ends that line.
        EXPECT_EQ(backend.screen().CursorRow(), 3);
        EXPECT_EQ(FileBytes(fileName), "earlier");
        EXPECT_LE(bigcalc::DigitCount, bigcalc::MaxDigitPosition);
    }
}

// The smallest value has no positive int32_t counterpart; its magnitude, 2147483648, is formed in
// unsigned arithmetic.
TEST_F(Calculator, NumberText) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {-1, "-1"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(bigcalc::NumberText(value).view(), text);
}

TEST_F(Calculator, PositionsThatHoldNoDigitAreListedWhole) {
    // Beyond the design range positions may hold any value; the line rule
    // still counts positions.
    const int code = RunScripted(backend, [] {
        bigcalc::StartCalculator(kPower);
        bigcalc::OperationText.Append("y");
        bigcalc::DigitCount = 81;
        // Position 1 is the last digit of the number, and the listing runs from position 81 down
        // to it.
        for (int j = 1; j <= 81; ++j) bigcalc::DigitStore[j] = 1;
        bigcalc::DigitStore[81] = 12;
        bigcalc::DigitStore[80] = -3;
        bigcalc::WriteResult();
    });
    EXPECT_EQ(code, 0);
    // The first file line holds 80 positions but 82 characters: "12", "-3" and 78 ones. Position 1
    // follows alone, with no line end because its line is not full.
    const std::string digits = "12-3" + std::string(78, '1') + "\r\n1";
    const auto file = FileBytes("POWER.TXT");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->substr(file->size() - digits.size()), digits);
    // The screen wraps by characters instead: 83 in all, so 80 fill row 5 and three ones go to row
    // 6.
    EXPECT_EQ(backend.screen().RowText(5), "12-3" + std::string(76, '1'));
    EXPECT_EQ(backend.screen().RowText(6), "111");
}

TEST_F(Calculator, WriteAtOutsideTheWindowWritesAtTheCursor) {
    RunScripted(backend, [] {
        console::window(1, 5, 80, 25);
        bigcalc::WriteAt(3, 2, "ab");     // inside: window row 2 is screen row 6
        bigcalc::WriteAt(3, 22, "cd");    // outside: stays behind "ab"
        // "e" and "f" fill columns 79 and 80 of the window's last row; "g" scrolls the window,
        // which moves "abcd" from screen row 6 to 5.
        bigcalc::WriteAt(79, 21, "efg");  // wraps, scrolling the window
    });
    EXPECT_EQ(backend.screen().RowText(5), "  abcd");
    EXPECT_EQ(backend.screen().RowText(24), std::string(78, ' ') + "ef");
    EXPECT_EQ(backend.screen().RowText(25), "g");
}

}  // namespace
