/*
 * Asks for a number, computes its factorial through the shared bigcalc calculator, shows it and
 * writes it to a file. The refusal function supplies the prompt's limits, and the accepted number
 * then sets both the step target and the operation text. Both have to be in place before the
 * calculation screen and the run that use them.
 */
#include "kevrid/kevrid.h"

#include "bigcalc/calculator.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace kevrid {

int32_t Argument = 0;

namespace {

const bigcalc::Calculator kKevrid{"KEVRID", "KEVRID.TXT", true};

// Non-positive arguments give the run no end; larger ones than the store
// reaches would cross its bound.
const char* ArgumentRefusal(int32_t argument) {
    if (argument <= 0) return "Argument musi byc liczba dodatnia!";
    if (argument > bigcalc::MaxFactorialArgument)
        return "Za duzy wynik dla pamieci 15000 cyfr, najwyzej 4639!";
    // Null accepts the number; a text is shown instead and the prompt comes back.
    return nullptr;
}

}  // namespace

void Main() {
    bigcalc::StartCalculator(kKevrid);
    Argument = 0;

    console::clrscr();
    console::write_text(bigcalc::TitleLine());
    console::write_text(".");
    console::line_end();
    console::write_text("Argument musi byc liczba naturalna, dodatnia!");
    console::line_end();
    Argument = bigcalc::AskNumber("Podaj argument : ", ArgumentRefusal);

    // One step per factor, so the argument is also the step count: 3! takes three steps.
    bigcalc::StepTarget = Argument;
    bigcalc::OperationText.Append(bigcalc::NumberText(Argument).view()).Append("!");

    bigcalc::ShowCalculationScreen();
    bigcalc::CalculationRun();
    bigcalc::WriteResult();
    keyboard::readkey();
    bigcalc::FinishDialogue(bigcalc::Outcome::done);
}

}  // namespace kevrid
