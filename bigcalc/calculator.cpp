#include "bigcalc/calculator.h"

#include <algorithm>

#include "bigcalc/product.h"
#include "bigcalc/progress.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace bigcalc {

int32_t StepNumber = 0;
int32_t StepTarget = 0;
int32_t StepFactor = 0;
Text OperationText;

namespace {

constexpr uint8_t kDoubleLine = 0xCD;
constexpr uint8_t kValueColumn = 23;

const Calculator* calculator = nullptr;
Text titleLine;    // program name, version, maker's notice
Text fileTag;      // "[ NAME.TXT ]" on row 4
Text doneMessage;  // "Wynik w pliku NAME.TXT."
files::TextFile resultFile;

void WriteFileLine(std::string_view label, std::string_view value) {
    files::write(resultFile, label);
    files::write(resultFile, value);
    files::line_end(resultFile);
}

}  // namespace

Text& Text::Append(std::string_view text) {
    const size_t room = chars.size() - length;
    const size_t taken = std::min(room, text.size());
    std::copy_n(text.data(), taken, chars.data() + length);
    length = static_cast<uint8_t>(length + taken);
    return *this;
}

void StartCalculator(const Calculator& c) {
    calculator = &c;
    StepNumber = 0;
    StepTarget = 0;
    StepFactor = 0;
    OperationText = Text{};
    titleLine = Text{};
    titleLine.Append(c.programName).Append(" v1.1 - ").Append(MakerNotice);
    fileTag = Text{};
    fileTag.Append("[ ").Append(c.fileName).Append(" ]");
    doneMessage = Text{};
    doneMessage.Append("Wynik w pliku ").Append(c.fileName).Append(".");
    resultFile = files::TextFile{};
    DigitStore.fill(0);
    DigitCount = 1;
}

std::string_view TitleLine() { return titleLine.view(); }

Text NumberText(int32_t value) {
    char digits[10];
    int count = 0;
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    Text text;
    if (value < 0) text.chars[text.length++] = '-';
    while (count > 0) text.chars[text.length++] = digits[--count];
    return text;
}

void WriteAt(uint8_t column, uint8_t row, std::string_view text) {
    console::gotoxy(column, row);
    console::write_text(text);
}

int32_t AskNumber(std::string_view prompt, Refusal refusal) {
    for (;;) {
        console::write_text(prompt);
        const int32_t answer = console::read_whole_number();
        const char* why = refusal(answer);
        if (why == nullptr) return answer;
        console::write_text(why);
        console::line_end();
    }
}

void ShowCalculationScreen() {
    console::clrscr();
    console::write_text("Dzialanie           : ");
    console::write_text(OperationText.view());
    console::line_end();
    console::write_text("Obliczam            : ");
    console::line_end();
    console::write_text("Ilosc cyfr w wyniku : ");
    console::line_end();
    const char line[1] = {static_cast<char>(kDoubleLine)};
    for (uint8_t column = 1; column <= 80; ++column) WriteAt(column, 4, {line, 1});
    WriteAt(40, 1, TitleLine());
    WriteAt(34, 4, fileTag.view());
}

void CalculationRun() {
    StartProduct();
    StepNumber = 0;
    // Writes that would store the characters a cell already holds are left
    // out; the screen and the cursor end up as they would. The percentage is
    // written when its text can change, the "%" when its column changes and
    // the digit count when it changes; otherwise the cursor stays behind the
    // count, where the last step left it. Nothing can mark a Ctrl-Break
    // between the writes of a step (keys come in at keypressed), so no break
    // check is lost either.
    ProgressPercent percent(StepTarget);
    int percentColumn = 0;
    int32_t shownCount = -1;
    uint8_t behindCount = kValueColumn;
    for (;;) {
        ++StepNumber;
        const int32_t factor = calculator->factorIsStepNumber ? StepNumber : StepFactor;
        if (!ProductStepFits(factor)) FinishDialogue(Outcome::storeFull);
        ProductStep(factor);
        const bool percentChanged = percent.Next();
        if (percentChanged) {
            console::gotoxy(kValueColumn, 2);
            console::write_real(
                static_cast<double>(StepNumber) / static_cast<double>(StepTarget) * 100.0, 3, 2);
            if (console::wherex() != percentColumn) {
                percentColumn = console::wherex();
                console::write_char('%');
            }
        }
        if (DigitCount != shownCount) {
            shownCount = DigitCount;
            const Text countText = NumberText(DigitCount);
            WriteAt(kValueColumn, 3, countText.view());
            behindCount = static_cast<uint8_t>(kValueColumn + countText.length);
        } else if (percentChanged) {
            console::gotoxy(behindCount, 3);
        } else {
            // Nothing to show, but a working step: the keyboard check below
            // must not wait as in an idle loop.
            keyboard::note_work();
        }
        if (StepNumber == StepTarget) break;
        if (keyboard::keypressed()) break;
    }
    // A key that came during the last step still counts as an interruption.
    if (keyboard::keypressed()) FinishDialogue(Outcome::interrupted);
    StoreProductDigits();
}

void WriteResult() {
    files::set_attributes(calculator->fileName, files::kArchive);
    files::create(resultFile, calculator->fileName);
    WriteFileLine(TitleLine(), "");
    WriteFileLine("Dzialanie           : ", OperationText.view());
    WriteFileLine("Ilosc cyfr w wyniku : ", NumberText(DigitCount).view());
    WriteFileLine("Wynik               :", "");
    console::window(1, 5, 80, 25);
    // A position per console write (a Ctrl-Break stops the listing at the
    // next one); the file, buffered until close anyway, a line at a time.
    char line[DigitsPerLine * 11];  // a position holds at most "-2147483648"
    size_t lineLength = 0;
    int positions = 0;
    for (int32_t i = DigitCount; i >= 1; --i) {
        const int32_t value = DigitStore[i];
        if (value >= 0 && value <= 9) {
            const char digit = static_cast<char>('0' + value);
            console::write_char(static_cast<uint8_t>(digit));
            line[lineLength++] = digit;
        } else {
            const Text text = NumberText(value);
            console::write_text(text.view());
            lineLength += text.view().copy(line + lineLength, text.length);
        }
        if (++positions == DigitsPerLine || i == 1) {
            files::write(resultFile, {line, lineLength});
            if (positions == DigitsPerLine) files::line_end(resultFile);
            lineLength = 0;
            positions = 0;
        }
    }
    files::close(resultFile);
}

void FinishDialogue(Outcome outcome) {
    while (keyboard::keypressed()) keyboard::readkey();
    console::window(1, 1, 80, 25);
    console::clrscr();
    console::line_end();
    switch (outcome) {
        case Outcome::done:
            console::write_text(TitleLine());
            console::write_text(".");
            console::line_end();
            console::write_text(doneMessage.view());
            console::line_end();
            runtime::halt(0);
        case Outcome::interrupted:
            console::write_text("Operacja przerwana!");
            console::line_end();
            runtime::halt(0);
        case Outcome::storeFull:
            console::write_text("Wynik ma wiecej cyfr, niz miesci pamiec!");
            console::line_end();
            runtime::halt(1);
    }
    runtime::halt(0);
}

}  // namespace bigcalc
