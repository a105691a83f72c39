// What vortell leaves on its 25 rows, shared by the in-process and the
// pseudo-terminal tests so that both depths check the same screen.
#pragma once

#include <string>

namespace vortell_screens {

// 49 single horizontal lines, as UTF-8.
inline const std::string kSeparator = [] {
    std::string s;
    for (int i = 0; i < 49; ++i) s += "\u2500";
    return s;
}();

// Rows 1 to 25, each ended by "\n", after the password "Haslo123" and Enter.
inline const std::string kHaslo123Screen = [] {
    const std::string sep = kSeparator + "\n";
    return "VORTELL v1.1+\n"
           "Autor: Zespol VORTELL\n"
           "Kontakt: vortell@example.org\n" +
           sep +
           "Ten program demonstruje zasade dzialania kodu\n"
           "jednostronnego. Wprowadz haslo o dlugosci do\n"
           "20 znakow. Mozesz uzyc wszystkich znakow na\n"
           "klawiaturze. Wielkosc liter ma znaczenie!\n" +
           sep + "Podaj haslo:\n" + sep +
           "Haslo przed kodowaniem: Haslo123\n"
           "Haslo po kodowaniu    : zQ`ube(}'36%%\n" +
           sep +
           "To jest vortell, oznacza to, ze nie jest\n"
           "mozliwe odkodowanie hasla nawet przy znajomosci\n"
           "procedury kodujacej! (*)\n" +
           sep +
           "(*) nie dotyczy jasnowidzow ;)\n"
           "Milej zabawy...\n"
           "\n\n\n\n\n";
}();

}  // namespace vortell_screens
