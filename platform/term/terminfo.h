// What the terminal's terminfo entry says it can do (ncurses' terminfo
// library), kept apart from the rest and outside namespace term: <term.h>
// declares a struct term and a macro for every capability name.
#pragma once

namespace terminfo {

// False when the terminal cannot place its cursor, which drawing the screen
// needs: TERM=dumb, or an entry without cursor addressing. True for a
// terminal without TERM or without an entry: nothing says it cannot.
bool CanPlaceCursor(const char* term_name);

}  // namespace terminfo
