#include "platform/term/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace terminfo {

bool CanPlaceCursor(const char* term_name) {
    if (term_name == nullptr || *term_name == '\0') return true;
    if (std::strcmp(term_name, "dumb") == 0) return false;
    int status = 0;
    // No output descriptor: only the entry is read.
    if (setupterm(term_name, -1, &status) != OK) return true;
    const char* move = tigetstr("cup");
    const bool can = move != nullptr && move != reinterpret_cast<const char*>(-1);
    del_curterm(cur_term);
    return can;
}

}  // namespace terminfo
