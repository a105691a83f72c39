/*
 * Works out terminal modes as plain values: each function takes a termios and answers with a
 * changed copy or a verdict, and applying it is left to the caller. RawModes stamps a process id
 * into spare control characters, HolderOf reads it back, and GivenBack uses that to choose between
 * the modes found and line mode.
 */
#include "platform/term/tty_modes.h"

#include <unistd.h>

#include <cstring>

namespace term {
namespace {

// The holder's pid (at most 22 bits), in three control characters that Linux
// keeps but no line discipline reads; the top one's high bit says it is there.
constexpr int kHolderSlots[] = {VSWTC, 17, 18};
static_assert(NCCS > 18);
constexpr cc_t kHeld = 0x80;

termios WithHolder(termios modes, pid_t holder) {
    const auto pid = static_cast<unsigned>(holder);
    // 4194303 (0x3FFFFF) is stored as 0xFF, 0xFF and 0xBF, the last being 0x3F with the mark; a
    // holder of 0 leaves all three slots zero.
    modes.c_cc[kHolderSlots[0]] = static_cast<cc_t>(pid);
    modes.c_cc[kHolderSlots[1]] = static_cast<cc_t>(pid >> 8);
    modes.c_cc[kHolderSlots[2]] = holder > 0 ? static_cast<cc_t>(kHeld | (pid >> 16)) : 0;
    return modes;
}

termios Cooked(termios modes) {
    modes.c_iflag &= ~(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | IXOFF | IXANY);
    modes.c_iflag |= BRKINT | ICRNL | IXON | IMAXBEL;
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
    // Only disabled characters are filled in: an undefined VEOF becomes 004, while an erase key
    // set to 010 stays.
    for (const auto& k : kKeys)
        if (modes.c_cc[k.index] == _POSIX_VDISABLE) modes.c_cc[k.index] = k.key;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    // A stamp left here would name the old holder again once another program turned line mode off.
    return WithHolder(modes, 0);
}

}  // namespace

termios RawModes(termios modes, pid_t holder) {
    modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    modes.c_cflag &= ~(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return WithHolder(modes, holder);
}

pid_t HolderOf(const termios& modes) {
    if (modes.c_lflag & ICANON || !(modes.c_cc[kHolderSlots[2]] & kHeld)) return 0;
    return static_cast<pid_t>(modes.c_cc[kHolderSlots[0]] | modes.c_cc[kHolderSlots[1]] << 8 |
                              (modes.c_cc[kHolderSlots[2]] & ~kHeld) << 16);
}

bool SameModes(const termios& a, const termios& b) {
    // The control characters include the holder's slots, so equal flags set by two processes still
    // compare as different.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios GivenBack(termios found, bool holder_running) {
    // Raw modes without a stamp become line mode even when `holder_running` is true.
    if (found.c_lflag & ICANON || (holder_running && HolderOf(found) != 0)) return found;
    return Cooked(found);
}

}  // namespace term
