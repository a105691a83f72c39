/*
 * Turns raw terminal modes into line-mode ones on a copy, one flag group at a time; modes already
 * in line mode come back unchanged.
 */
#include "platform/term/tty_modes.h"

#include <unistd.h>

namespace term {

termios CookedIfRaw(termios modes) {
    if (modes.c_lflag & ICANON) return modes;
    modes.c_iflag &= ~(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | IXOFF | IXANY);
    modes.c_iflag |= BRKINT | ICRNL | IXON | IMAXBEL;
    // Clearing a whole delay mask selects its no-delay setting.
    modes.c_oflag &= ~(OLCUC | OCRNL | ONOCR | ONLRET | OFILL | OFDEL | NLDLY | CRDLY | TABDLY |
                       BSDLY | VTDLY | FFDLY);
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_cflag |= CREAD;
    modes.c_lflag &= ~(ECHONL | NOFLSH | TOSTOP | ECHOPRT | XCASE);
    modes.c_lflag |= ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
    constexpr struct {
        int index;
        cc_t key;
    } kKeys[] = {{VINTR, 003},    {VQUIT, 034},   {VERASE, 0177}, {VKILL, 025},
                 {VEOF, 004},     {VSTART, 021},  {VSTOP, 023},   {VSUSP, 032},
                 {VREPRINT, 022}, {VWERASE, 027}, {VLNEXT, 026},  {VDISCARD, 017}};
    // Only disabled keys get a default, so characters already chosen stay.
    for (const auto& k : kKeys)
        if (modes.c_cc[k.index] == _POSIX_VDISABLE) modes.c_cc[k.index] = k.key;
    // Line mode ignores both; a later non-canonical read blocks until one byte arrives.
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

}  // namespace term
