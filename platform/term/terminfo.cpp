#include "platform/term/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string>

namespace terminfo {
namespace {

// The string without its padding ("$<5>", "$<2/*>"), which output ignores.
std::string WithoutPadding(const char* s) {
    std::string out;
    for (; *s != '\0'; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* end = std::strchr(s, '>');
            if (end != nullptr) {
                s = end;
                continue;
            }
        }
        out += *s;
    }
    return out;
}

}  // namespace

const char* Unsuitable(const char* term_name) {
    if (term_name == nullptr || *term_name == '\0') return nullptr;
    constexpr const char* kCannotPlace = "cannot place the cursor";
    if (std::strcmp(term_name, "dumb") == 0) return kCannotPlace;
    int status = 0;
    // No output descriptor: only the entry is read.
    if (setupterm(term_name, -1, &status) != OK) return nullptr;
    const char* move = tigetstr("cup");
    const char* why = nullptr;
    if (move == nullptr || move == reinterpret_cast<const char*>(-1)) {
        why = kCannotPlace;
    } else if (const char* sample = tiparm(move, 2, 4);
               sample == nullptr || WithoutPadding(sample) != "\x1b[3;5H") {
        // The frame encoder's own way to row 3, column 5.
        why = "does not take the ANSI (VT100) cursor addressing";
    }
    del_curterm(cur_term);
    return why;
}

}  // namespace terminfo
