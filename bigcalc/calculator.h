// What both calculators share around the digit store: the calculation screen,
// the run with its progress and interruption, the result file with its
// listing, and the closing screen. Each program fills in a Calculator record
// and calls these in the order of its dialogue.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bigcalc/digit_store.h"

namespace bigcalc {

// A counted text of at most 255 characters; appending stops there.
struct Text {
    std::array<char, 255> chars{};
    uint8_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
    Text& Append(std::string_view text);
};

// What sets one calculator apart from the other.
struct Calculator {
    std::string_view programName;  // six characters, at the start of TitleLine
    std::string_view fileName;     // the result file, also shown in the tag on row 4
    bool factorIsStepNumber;       // step k multiplies by k (factorial) instead of StepFactor
};

enum class Outcome { done, interrupted, storeFull };

inline constexpr std::string_view MakerNotice = "(c) Pracownia Obliczen 2026";
inline constexpr int DigitsPerLine = 80;

// Program-wide values of the calculation.
extern int32_t StepNumber;  // 0 before the first step, k during and after step k
extern int32_t StepTarget;  // the step after which the run is complete
extern int32_t StepFactor;  // the factor of every step, unless factorIsStepNumber
extern Text OperationText;  // such as 2^10 or 100!

// Resets every program-wide value of the calculators for this program.
void StartCalculator(const Calculator& calculator);

// Program name, " v1.1 - " and the maker's notice: 41 characters.
std::string_view TitleLine();

// Decimal text: a minus sign when negative, no leading zeros, no blanks.
Text NumberText(int32_t value);

// The text at that place of the window (cursor left where it was when the
// place is outside), cursor behind it.
void WriteAt(uint8_t column, uint8_t row, std::string_view text);

// Why an answer is refused, or null when it is taken.
using Refusal = const char* (*)(int32_t answer);

// The prompt, answered on the number line, until `refusal` takes the answer;
// a refused one gets its line, and the prompt comes again on the next row.
int32_t AskNumber(std::string_view prompt, Refusal refusal);

// Clears the screen and draws rows 1 to 4. The window must be the whole screen.
void ShowCalculationScreen();

// Runs the steps with progress on rows 2 and 3 and returns once the last one
// is done. A keystroke waiting after a step ends the program through
// FinishDialogue(interrupted); a step that could reach past the store's bound
// ends it through FinishDialogue(storeFull) before the step.
void CalculationRun();

// Writes the result file and lists the digits in the window of rows 5 to 25,
// which stays the window.
void WriteResult();

// Empties the keyboard buffer, shows the closing screen and ends the program:
// exit code 0 when done or interrupted, 1 when the store was too small.
[[noreturn]] void FinishDialogue(Outcome outcome);

}  // namespace bigcalc
