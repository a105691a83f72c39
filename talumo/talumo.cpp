/*
 * Asks for a base and an exponent, has the shared calculator raise one to the other step by step,
 * and shows and saves the digits. The base is read first because the exponent's check uses it
 * through Base. The step values and the operation text must be set before the screen is shown and
 * the run starts.
 */
#include "talumo/talumo.h"

#include "bigcalc/calculator.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace talumo {

int32_t Base = 0;
int32_t Exponent = 0;

namespace {

const bigcalc::Calculator kTalumo{"TALUMO", "TALUMO.TXT", false};

const char* BaseRefusal(int32_t base) {
    // Negative bases and those above the design range give no result or a wrong one.
    if (base < 0 || base > bigcalc::MaxDesignFactor)
        return "Podstawa musi byc liczba od 0 do 1000000!";
    return nullptr;
}

const char* ExponentRefusal(int32_t exponent) {
    if (exponent <= 0) return "Wykladnik musi byc liczba dodatnia!";
    // Base is already accepted here, so the limit depends on it: for base 2, 49813 passes and
    // 49814 is refused.
    if (!bigcalc::PowerFits(Base, exponent)) return "Za duzy wynik dla pamieci 15000 cyfr!";
    return nullptr;
}

}  // namespace

void Main() {
    bigcalc::StartCalculator(kTalumo);
    Base = 0;
    Exponent = 0;

    console::clrscr();
    console::write_text(bigcalc::TitleLine());
    console::write_text(".");
    console::line_end();
    console::write_text("Argumenty musza byc liczbami naturalnymi, dodatnimi!");
    console::line_end();
    Base = bigcalc::AskNumber("Podaj podstawe potegi  : ", BaseRefusal);
    Exponent = bigcalc::AskNumber("Podaj wykladnik potegi : ", ExponentRefusal);

    bigcalc::StepTarget = Exponent;
    bigcalc::StepFactor = Base;
    bigcalc::OperationText.Append(bigcalc::NumberText(Base).view())
        .Append("^")
        .Append(bigcalc::NumberText(Exponent).view());

    bigcalc::ShowCalculationScreen();
    bigcalc::CalculationRun();
    bigcalc::WriteResult();
    keyboard::readkey();
    bigcalc::FinishDialogue(bigcalc::Outcome::done);
}

}  // namespace talumo
