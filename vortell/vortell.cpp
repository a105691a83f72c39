// The dialogue: explanation, silent entry, then the password beside its code
// or the notice of an abandoned entry. One pass; the screen stays at the end.
#include "vortell/vortell.h"

#include <string>

#include "generator/seeded_generator.h"
#include "platform/console.h"
#include "platform/runtime.h"

namespace vortell {
namespace {

constexpr std::string_view kVersion = "1.1+";
const std::string SeparatorLine(49, '\xC4');

// Program-wide: the password as read and its code.
std::string password;
std::string code;

}  // namespace

void Main() {
    password.clear();
    code.clear();
    SeededGenerator::SetSeed(0);

    console::clrscr();
    console::write_line("VORTELL v" + std::string(kVersion));
    console::write_line("Autor: Zespol VORTELL");
    console::write_line("Kontakt: vortell@example.org");
    console::write_line(SeparatorLine);
    console::write_line("Ten program demonstruje zasade dzialania kodu");
    console::write_line("jednostronnego. Wprowadz haslo o dlugosci do");
    console::write_line("20 znakow. Mozesz uzyc wszystkich znakow na");
    console::write_line("klawiaturze. Wielkosc liter ma znaczenie!");
    console::write_line(SeparatorLine);
    console::write_text("Podaj haslo: ");

    password = ReadPassword();
    console::line_end();

    if (password == AbortMark) {
        console::write_line(SeparatorLine);
        console::write_line("Program przerwany!");
        runtime::halt(0);
    }

    code = OneWayCode(password);
    console::write_line(SeparatorLine);
    console::write_line("Haslo przed kodowaniem: " + password);
    console::write_line("Haslo po kodowaniu    : " + code);
    console::write_line(SeparatorLine);
    console::write_line("To jest vortell, oznacza to, ze nie jest");
    console::write_line("mozliwe odkodowanie hasla nawet przy znajomosci");
    console::write_line("procedury kodujacej! (*)");
    console::write_line(SeparatorLine);
    console::write_line("(*) nie dotyczy jasnowidzow ;)");
    console::write_line("Milej zabawy...");
    runtime::halt(0);
}

}  // namespace vortell
