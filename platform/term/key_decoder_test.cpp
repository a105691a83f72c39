/*
 * Checks the key decoder by feeding it byte strings against a made-up clock and comparing the keys
 * and terminal reports that come out. Tables of cases carry the bytes and the expected results,
 * and loops run each row twice, with the bytes in one piece and one at a time, since the result
 * must not depend on how input is split. The tests after the tables set the times by hand to pin
 * down when held bytes are decided. Time is a plain number passed to Feed and Advance, so nothing
 * sleeps, and each run builds its own decoder so that no held bytes carry over.
 */
#include "platform/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

using term::KeyEvent;
using Events = std::vector<KeyEvent>;
using keys::Word;

// The same constant that KeyDecoder takes as its default timeout, so the times computed below
// follow it when it is tuned. It must stay above 21, or the split-sequence test, which feeds at 20
// and then at kTimeout - 1, would no longer have its clock run forward.
constexpr int64_t kTimeout = platform::pacing::kEscTimeout.count();

// The second member is false for a key and true for the break, which carries word 0. Equality of
// whole events therefore tells a break from a key.
KeyEvent K(uint16_t word) { return {word, false}; }
const KeyEvent kBreak{0, true};

// All bytes at once at t=0, then the clock past the Esc timeout.
Events DecodeWhole(const std::string& bytes, const term::KeyCharset& charset = {}) {
    // The charset is copied into the decoder; the default one reads bytes past ASCII as UTF-8.
    term::KeyDecoder decoder(charset);
    Events out;
    decoder.Feed(bytes, 0, out);
    // Bytes held since 0 have their deadline at exactly kTimeout, so this call also relies on the
    // deadline itself counting as passed. Without it a lone Esc would stay held and the result
    // would be empty.
    decoder.Advance(kTimeout, out);
    return out;
}

// One byte at a time, each within the timeout of the one before.
Events DecodeByteByByte(const std::string& bytes, const term::KeyCharset& charset = {}) {
    term::KeyDecoder decoder(charset);
    Events out;
    int64_t t = 0;
    // The clock moves 1 ms per byte: Esc, [ and A arrive at 0, 1 and 2. Each prefix of a sequence
    // is thus seen alone, and a decoder that decided too early would give Esc or Alt-[ here.
    for (char b : bytes) decoder.Feed(std::string(1, b), t++, out);
    // After the loop t is one past the last byte's time, so t + kTimeout lies beyond the deadline
    // whichever byte the hold is counted from.
    decoder.Advance(t + kTimeout, out);
    return out;
}

// One row: the bytes and the keys they must give, in order. An empty key list is a real
// expectation, that the bytes produce no key at all.
struct KeyCase {
    const char* name;
    // Built from a literal, so it ends at the first zero byte; a row that needs a NUL in its input
    // would have to give the length.
    std::string bytes;
    Events keys;
};

// Words are scan code times 256 plus character, so a is 0x1E61. Some literals are cut in two, as
// "\x1b" "1", because a hex escape swallows each hex digit that follows it: written together, the
// 1 would become part of the escape. Keep the cut when adding a row whose next character is 0 to 9
// or a to f in either case.
const KeyCase kCases[] = {
    {"Enter (CR)", "\r", {K(keys::kEnter)}},
    {"Enter (LF)", "\n", {K(keys::kEnter)}},
    {"lone Esc", "\x1b", {K(keys::kEsc)}},
    {"Esc Esc", "\x1b\x1b", {K(keys::kEsc), K(keys::kEsc)}},
    {"Backspace (DEL)", "\x7f", {K(keys::kBackspace)}},
    {"Backspace (BS)", "\b", {K(keys::kBackspace)}},
    {"Tab", "\t", {K(keys::kTab)}},
    {"letters and digits",
     "aZ5 ~",
     {K(Word(0x1E, 'a')), K(Word(0x2C, 'Z')), K(Word(0x06, '5')), K(Word(0x39, ' ')),
      K(Word(0x29, '~'))}},
    {"Ctrl-A", "\x01", {K(keys::Ctrl('A'))}},
    {"Ctrl-Z", "\x1a", {K(keys::Ctrl('Z'))}},
    {"Ctrl-C is the break", "\x03", {kBreak}},
    {"F1 (xterm)", "\x1bOP", {K(keys::kF1)}},
    {"F1 (vt220)", "\x1b[11~", {K(keys::kF1)}},
    {"F1 (linux console)", "\x1b[[A", {K(keys::kF1)}},
    {"F1 with Shift (xterm)", "\x1b[1;2P", {K(keys::kF1)}},
    {"F4 (xterm)", "\x1bOS", {K(keys::F(4))}},
    {"F5 (linux console)", "\x1b[[E", {K(keys::F(5))}},
    {"F5 (xterm)", "\x1b[15~", {K(keys::F(5))}},
    {"F6", "\x1b[17~", {K(keys::F(6))}},
    {"F10", "\x1b[21~", {K(keys::kF10)}},
    {"F11", "\x1b[23~", {K(keys::kF11)}},
    {"F12", "\x1b[24~", {K(keys::kF12)}},
    {"Up (normal)", "\x1b[A", {K(keys::kUp)}},
    {"Down (normal)", "\x1b[B", {K(keys::kDown)}},
    {"Right (normal)", "\x1b[C", {K(keys::kRight)}},
    {"Left (normal)", "\x1b[D", {K(keys::kLeft)}},
    {"Up (application)", "\x1bOA", {K(keys::kUp)}},
    {"Left (application)", "\x1bOD", {K(keys::kLeft)}},
    {"Up with Ctrl", "\x1b[1;5A", {K(keys::kUp)}},
    {"Home (normal)", "\x1b[H", {K(keys::kHome)}},
    {"Home (application)", "\x1bOH", {K(keys::kHome)}},
    {"Home (linux console)", "\x1b[1~", {K(keys::kHome)}},
    {"End (normal)", "\x1b[F", {K(keys::kEnd)}},
    {"End (linux console)", "\x1b[4~", {K(keys::kEnd)}},
    {"Insert", "\x1b[2~", {K(keys::kInsert)}},
    {"Delete", "\x1b[3~", {K(keys::kDelete)}},
    {"PgUp", "\x1b[5~", {K(keys::kPgUp)}},
    {"PgDn", "\x1b[6~", {K(keys::kPgDn)}},
    {"keypad Enter (application)", "\x1bOM", {K(keys::kEnter)}},
    {"Alt-x", "\x1bx", {K(keys::Alt('X'))}},
    {"Alt-X", "\x1bX", {K(keys::Alt('X'))}},
    {"Alt-Backspace is Backspace's scan code, not Esc", "\x1b\x7f", {K(Word(0x0E, 0))}},
    {"Alt-Backspace (BS)", "\x1b\b", {K(Word(0x0E, 0))}},
    {"Alt-Enter is Enter's scan code, not Esc", "\x1b\r", {K(Word(0x1C, 0))}},
    {"Alt-Tab", "\x1b\t", {K(Word(0xA5, 0))}},
    {"Alt-Up (rxvt, PuTTY): the key, not Esc", "\x1b\x1b[A", {K(keys::kUp)}},
    {"Alt-F1 (rxvt, PuTTY)", "\x1b\x1bOP", {K(keys::kF1)}},
    {"Esc, then Alt-[", "\x1b\x1b[", {K(keys::kEsc), K(Word(0x1A, 0))}},
    // Alt with a key that has no Alt word of its own: one key without a
    // character, never Esc and then the key.
    {"Alt-Space", "\x1b ", {K(Word(0x39, 0))}},
    {"Alt-[", "\x1b[", {K(Word(0x1A, 0))}},
    {"Alt-[, then a digit", "\x1b[1", {K(Word(0x1A, 0)), K(Word(0x02, '1'))}},
    {"Alt-O, then a digit", "\x1bO5", {K(keys::Alt('O')), K(Word(0x06, '5'))}},
    {"Alt-[, then Alt-x at once", "\x1b[\x1bx", {K(Word(0x1A, 0)), K(keys::Alt('X'))}},
    {"Alt-O, then Enter at once", "\x1bO\r", {K(keys::Alt('O')), K(keys::kEnter)}},
    {"Alt-.", "\x1b.", {K(Word(0x34, 0))}},
    {"Alt-/", "\x1b/", {K(Word(0x35, 0))}},
    {"Alt-! (Shift-1): Alt-1", "\x1b!", {K(Word(0x78, 0))}},
    {"Ctrl-Alt-A: Alt-A", "\x1b\x01", {K(keys::Alt('A'))}},
    {"Ctrl-Alt-Z: Alt-Z", "\x1b\x1a", {K(keys::Alt('Z'))}},
    {"Ctrl-Alt-C is still the break", "\x1b\x03", {kBreak}},
    {"Alt with a character code page 437 has", "\x1b\xc3\xa9", {K(keys::kWithoutCharacter)}},
    {"Alt with a character code page 437 lacks", "\x1b\xc5\x82", {K(keys::kWithoutCharacter)}},
    {"Alt-1",
     "\x1b"
     "1",
     {K(Word(0x78, 0))}},
    {"a character code page 437 has", "\xc3\xa9", {K(Word(0, 0x82))}},  // e acute
    {"a box-drawing character", "\xe2\x94\x80", {K(Word(0, 0xC4))}},
    // Characters code page 437 lacks: a key without a character each.
    {"a character code page 437 lacks", "\xc4\x85", {K(keys::kWithoutCharacter)}},  // a ogonek
    {"the euro sign", "\xe2\x82\xac", {K(keys::kWithoutCharacter)}},
    {"a four-byte character", "\xf0\x9f\x98\x80", {K(keys::kWithoutCharacter)}},
    {"two of them, then a letter",
     "\xc5\x82\xc5\xbc"
     "a",
     {K(keys::kWithoutCharacter), K(keys::kWithoutCharacter), K(Word(0x1E, 'a'))}},
    {"a stray continuation byte",
     "\x80"
     "a",
     {K(Word(0x1E, 'a'))}},
    {"a cut-off character",
     "\xc3"
     "a",
     {K(Word(0x1E, 'a'))}},
    {"an overlong form", "\xc0\xaf", {}},
    {"an unknown sequence", "\x1b[99~x", {K(Word(0x2D, 'x'))}},
    {"keys in a row",
     "\x1b[Aq\x1bOB\r",
     {K(keys::kUp), K(Word(0x10, 'q')), K(keys::kDown), K(keys::kEnter)}},
    // Reports the terminal sends unasked are no keys, and what follows them is.
    {"a colour reply (OSC, ended by ST)",
     "\x1b]11;rgb:0000/0000/0000\x1b\\5",
     {K(Word(0x06, '5'))}},
    {"a colour reply (OSC, ended by BEL)", "\x1b]11;rgb:ffff/ffff/ffff\a5", {K(Word(0x06, '5'))}},
    {"a window title with UTF-8 in it", "\x1b]l\xc3\xa9t\xc3\xa9\x1b\\", {}},
    {"a settings reply (DCS)", "\x1bP1$r0m\x1b\\", {}},
    {"a capability reply (DCS)", "\x1bP1+r544e=787465726d\x1b\\", {}},
    {"an APC reply", "\x1b_Gi=31;OK\x1b\\", {}},
    {"a PM string", "\x1b^note\x1b\\", {}},
    {"an SOS string", "\x1bXtext\a", {}},
    {"an X10 mouse report", "\x1b[M !!q", {K(Word(0x10, 'q'))}},
    {"an X10 mouse report far right", "\x1b[M#\xff\xe0q", {K(Word(0x10, 'q'))}},
    {"a mouse report with parameters (urxvt)", "\x1b[32;10;5Mq", {K(Word(0x10, 'q'))}},
    // The introducers alone, or broken off, are Alt keys and what followed.
    {"Alt-]", "\x1b]", {K(keys::WithAlt(keys::ForCharacter(']')))}},
    {"Alt-P", "\x1bP", {K(keys::Alt('P'))}},
    {"Alt-_", "\x1b_", {K(keys::WithAlt(keys::ForCharacter('_')))}},
    {"Alt-], then Enter at once",
     "\x1b]\r",
     {K(keys::WithAlt(keys::ForCharacter(']'))), K(keys::kEnter)}},
    {"Alt-P, then Ctrl-C at once", "\x1bPq\x03", {K(keys::Alt('P')), K(Word(0x10, 'q')), kBreak}},
    {"Alt-X, then Alt-Q at once", "\x1bX\x1bq", {K(keys::Alt('X')), K(keys::Alt('Q'))}},
};

TEST(KeyDecoder, KnownSequencesWholeAndByteByByte) {
    for (const KeyCase& c : kCases) {
        // The two checks below read the same for each row, so a failure can be placed only by this
        // name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeWhole(c.bytes), c.keys);
        EXPECT_EQ(DecodeByteByByte(c.bytes), c.keys);
    }
}

// Keys in the character set of the user's locale, as the terminal sends them there.
struct CharsetCase {
    // Handed to KeyCharset::For. Several rows share a name, which is why the test's trace shows
    // the bytes as well.
    const char* codeset;
    std::string bytes;
    Events keys;
};

// The multibyte rows guard against reading trail bytes as keys: in GB18030 the bytes 81 30 81 30
// are one character, though 30 alone is the digit 0, and in BIG5 the trail byte 50 is the letter
// P. A byte that cannot continue a character must survive it: 81 followed by a carriage return
// drops the 81 and still gives Enter.
const CharsetCase kCharsetCases[] = {
    {"ISO-8859-1", "5\xe9", {K(Word(0x06, '5')), K(Word(0, 0x82))}},  // e acute
    {"ISO-8859-1", "\x1b\xe9", {K(keys::kWithoutCharacter)}},         // Alt with it
    {"ISO-8859-1", "\x85", {K(keys::kWithoutCharacter)}},             // a C1 control
    {"ISO-8859-2",
     "\xe9\xb1",
     {K(Word(0, 0x82)), K(keys::kWithoutCharacter)}},                        // e acute, a ogonek
    {"KOI8-R", "\x80\xc1", {K(Word(0, 0xC4)), K(keys::kWithoutCharacter)}},  // a box line, a
    {"CP1252", "\x81q", {K(Word(0x10, 'q'))}},                               // no character
    {"CP1258", "\xe0", {K(Word(0, 0x85))}},       // a grave, which waits for a combining mark
    {"GB18030", "\xa1\xa4", {K(Word(0, 0xFA))}},  // middle dot
    {"GB18030", "\x81\x30\x81\x30q", {K(keys::kWithoutCharacter), K(Word(0x10, 'q'))}},
    {"BIG5", "\xa1\x50", {K(Word(0, 0xFA))}},  // a trail byte in the ASCII range
    {"GB18030", "\x81\r", {K(keys::kEnter)}},  // a cut-off character
    // Where the character set holds no more than ASCII, the terminal sends UTF-8.
    {"ANSI_X3.4-1968", "\xc3\xa9", {K(Word(0, 0x82))}},
    {"UTF-8", "\xc3\xa9", {K(Word(0, 0x82))}},
    {"NO-SUCH-CHARSET", "\xc3\xa9", {K(Word(0, 0x82))}},
};

TEST(KeyDecoder, CharactersInTheLocalesCharacterSet) {
    for (const CharsetCase& c : kCharsetCases) {
        // PrintToString shows bytes that are not printable as escapes, so the failing input can be
        // read in the log.
        SCOPED_TRACE(std::string(c.codeset) + " " + testing::PrintToString(c.bytes));
        // Both runs copy this value, and copies share one iconv handle through the shared pointer.
        // The second run therefore works on a handle the first has already used.
        const term::KeyCharset charset = term::KeyCharset::For(c.codeset);
        EXPECT_EQ(DecodeWhole(c.bytes, charset), c.keys);
        EXPECT_EQ(DecodeByteByByte(c.bytes, charset), c.keys);
    }
}

using term::Report;

// Builds an expected report with the numbers from the front and count set to match. The list must
// have at most 16 numbers, the room in Report::params; the longest row below has ten.
Report R(Report::Kind kind, std::vector<int> params) {
    Report r{kind};
    for (int p : params) r.params[r.count++] = p;
    return r;
}

// Keys and reports are compared as two separate lists, so a row fixes the order within each but
// not how they interleave.
struct ReportCase {
    const char* name;
    std::string bytes;
    Events keys;
    std::vector<Report> reports;
};

// The final letter decides a mouse report's kind: M is pressed or moved, m released. Button codes
// add 32 for a move, so 35 is 32 + 3, a move with no button, and 34 is 32 + 2, a drag with the
// right one. A malformed report must vanish whole: it gives neither keys nor a report, and the x
// after it is still typed.
const ReportCase kReportCases[] = {
    {"mouse moved (SGR, any-motion)", "\x1b[<35;12;7M", {}, {R(Report::kMousePress, {35, 12, 7})}},
    {"left pressed", "\x1b[<0;1;1M", {}, {R(Report::kMousePress, {0, 1, 1})}},
    {"left released", "\x1b[<0;640;480m", {}, {R(Report::kMouseRelease, {0, 640, 480})}},
    {"right pressed with a drag, pixel positions",
     "\x1b[<34;1279;959M",
     {},
     {R(Report::kMousePress, {34, 1279, 959})}},
    {"device attributes with sixel",
     "\x1b[?63;1;2;4;6;9;15;16;22;28c",
     {},
     {R(Report::kDeviceAttributes, {63, 1, 2, 4, 6, 9, 15, 16, 22, 28})}},
    {"device attributes, plain vt100", "\x1b[?1;2c", {}, {R(Report::kDeviceAttributes, {1, 2})}},
    {"mode state (DECRQM)", "\x1b[?1016;2$y", {}, {R(Report::kModeState, {1016, 2})}},
    {"text area in pixels", "\x1b[4;520;800t", {}, {R(Report::kWindowReport, {4, 520, 800})}},
    {"cell size in pixels", "\x1b[6;13;6t", {}, {R(Report::kWindowReport, {6, 13, 6})}},
    {"keys around reports",
     "a\x1b[<35;2;3Mb\x1b[A\x1b[<0;2;3m",
     {K(Word(0x1E, 'a')), K(Word(0x30, 'b')), K(keys::kUp)},
     {R(Report::kMousePress, {35, 2, 3}), R(Report::kMouseRelease, {0, 2, 3})}},
    {"a report with a stray byte among its numbers is none",
     "\x1b[<3:5;1;1Mx",
     {K(Word(0x2D, 'x'))},
     {}},
    {"a key's sequence is no report", "\x1b[1;5A", {K(keys::kUp)}, {}},
};

TEST(KeyDecoder, TerminalReportsWholeAndByteByByteAreNoKeys) {
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.name);
        // The decoder is made inside this loop, so the split run cannot pass on reports left by
        // the whole one.
        for (bool split : {false, true}) {
            term::KeyDecoder decoder;
            Events out;
            int64_t t = 0;
            if (split) {
                for (char b : c.bytes) decoder.Feed(std::string(1, b), t++, out);
            } else {
                decoder.Feed(c.bytes, 0, out);
            }
            // In the whole run t is still 0, which puts this at the deadline; in the split run it
            // falls 1 ms after the last byte's.
            decoder.Advance(t + kTimeout, out);
            EXPECT_EQ(out, c.keys);
            // Report's equality looks at the kind, the count and that many numbers, so a missing
            // or extra parameter fails here.
            EXPECT_EQ(decoder.TakeReports(), c.reports);
            EXPECT_TRUE(decoder.TakeReports().empty());  // taken once
        }
    }
}

// Starts at 1000 rather than 0 to show that the deadline counts from the arrival of the byte, not
// from the start of the clock.
TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
    term::KeyDecoder decoder;
    Events out;
    decoder.Feed("\x1b", 1000, out);
    // One millisecond short of the deadline the Esc may still begin a sequence, so no key may come
    // out yet.
    decoder.Advance(1000 + kTimeout - 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.holding());
    EXPECT_EQ(decoder.deadline_ms(), 1000 + kTimeout);
    // The deadline is inclusive: reaching it exactly decides the Esc and empties the hold.
    decoder.Advance(1000 + kTimeout, out);
    EXPECT_EQ(out, (Events{K(keys::kEsc)}));
    EXPECT_FALSE(decoder.holding());
}

// The last bytes come before even a deadline counted from the first Esc. The test thus holds
// whether or not later bytes put the deadline off, and does not settle which.
TEST(KeyDecoder, SequenceSplitWithinTheTimeoutIsOneKey) {
    term::KeyDecoder decoder;
    Events out;
    decoder.Feed("\x1b", 0, out);
    decoder.Feed("[", 20, out);
    decoder.Advance(kTimeout - 1, out);
    decoder.Feed("2", kTimeout - 1, out);
    // No Advance follows: the closing ~ must complete F12 within Feed itself.
    decoder.Feed("4~", kTimeout - 1, out);
    EXPECT_EQ(out, (Events{K(keys::kF12)}));
}

// Two holds in turn. The first, Esc [, is decided at kTimeout as Alt-[. The second adds a 2, which
// must come out as a typed digit after its own Alt-[ and not be lost with the broken sequence.
TEST(KeyDecoder, UnfinishedSequenceAtTheTimeoutIsAltBracketAndTheRest) {
    term::KeyDecoder decoder;
    Events out;
    decoder.Feed("\x1b[", 0, out);
    decoder.Advance(kTimeout - 1, out);
    EXPECT_TRUE(out.empty());
    decoder.Advance(kTimeout, out);
    // This hold starts at 2 * kTimeout and is due at 3 * kTimeout, so its time must be counted
    // afresh and not from the first one.
    decoder.Feed("\x1b[2", 2 * kTimeout, out);
    decoder.Advance(3 * kTimeout, out);
    EXPECT_EQ(out, (Events{K(Word(0x1A, 0)), K(Word(0x1A, 0)), K(Word(0x03, '2'))}));
}

// The counterpart of the Alt-x row: the same two bytes, but here the Esc is decided before the x
// arrives. The x begins no sequence, so Feed gives it at once.
TEST(KeyDecoder, EscThenLetterAfterTheTimeoutAreTwoKeys) {
    term::KeyDecoder decoder;
    Events out;
    decoder.Feed("\x1b", 0, out);
    decoder.Advance(kTimeout, out);
    decoder.Feed("x", kTimeout + 1, out);
    EXPECT_EQ(out, (Events{K(keys::kEsc), K(Word(0x2D, 'x'))}));
}

}  // namespace
