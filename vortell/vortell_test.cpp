// vortell's dialogue run in-process on the scripted keyboard.
#include "vortell/vortell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/support/scripted_run.h"
#include "vortell/expected_screens.h"

namespace {

using platform::ScriptedBackend;

using vortell_screens::kSeparator;
const std::string kLabelBefore = "Haslo przed kodowaniem: ";
const std::string kLabelAfter = "Haslo po kodowaniu    : ";

struct Key {
    uint16_t word;
    bool is_break = false;
};
using Keys = std::vector<Key>;
Keys Text(std::string_view s) {
    Keys out;
    for (char c : s) out.push_back({keys::ForCharacter(static_cast<uint8_t>(c))});
    return out;
}
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const Key kEnter{keys::kEnter};
const Key kEsc{keys::kEsc};
const Key kBackspace{keys::kBackspace};
const Key kBreak{0, true};

// `typed` arrive 50 ms apart, the first 50 ms after the keys before them (in
// the entry loop, past its first flush); `ahead` arrive together with the last
// of them, so they are waiting when the entry ends.
void Script(ScriptedBackend& b, const Keys& typed, const Keys& ahead = {}) {
    Keys all = typed + ahead;
    for (size_t i = 0; i < all.size(); ++i) {
        const platform::When when = i < typed.size()
                                        ? platform::When::After(std::chrono::milliseconds{50})
                                        : platform::When{};
        if (all[i].is_break) {
            b.Break(when);
        } else {
            b.Press(all[i].word, when);
        }
    }
}

int RunVortell(ScriptedBackend& b) { return platform::testing::RunScripted(b, vortell::Main); }

std::string Rows(const ScriptedBackend& b, int first, int last) {
    return screen::Rows(b.screen(), first, last);
}

// Beeps heard: each 250 Hz on, then off 10 ms later.
int Beeps(const ScriptedBackend& b) {
    const auto& t = b.tones();
    EXPECT_EQ(t.size() % 2, 0u);
    for (size_t i = 0; i + 1 < t.size(); i += 2) {
        EXPECT_EQ(t[i].hertz, 250);
        EXPECT_EQ(t[i + 1].hertz, 0);
        EXPECT_EQ(t[i + 1].at_ms - t[i].at_ms, 10);
    }
    return static_cast<int>(t.size() / 2);
}

// A password pasted with its Enter, all at once: every key reaches the entry.
TEST(Vortell, APastedPasswordIsTakenWhole) {
    const std::string password = "zaq12wsxcde34rfvbgt5";
    ScriptedBackend b;
    b.Paste(password + "\r", platform::When::After(std::chrono::milliseconds{50}));
    EXPECT_EQ(RunVortell(b), 0);
    EXPECT_EQ(b.screen().RowText(12), kLabelBefore + password);
    EXPECT_EQ(b.screen().RowText(13), kLabelAfter + vortell::OneWayCode(password));
    EXPECT_TRUE(b.tones().empty());
}

// A paste far beyond the keyboard's bound: the keys up to it are read (past
// the 20th each refused with the entry's beep), the rest is answered with one
// beep of the buffer's own, and an Esc typed after the paste then counts.
TEST(Vortell, APasteBeyondTheBoundIsCutWithOneBeep) {
    ScriptedBackend b;
    b.Paste(std::string(10000, 'p'), platform::When::After(std::chrono::milliseconds{50}));
    b.Press(keys::kEsc, platform::When::After(std::chrono::milliseconds{10}));
    EXPECT_EQ(RunVortell(b), 0);
    EXPECT_EQ(Rows(b, 10, 12), "Podaj haslo:\n" + kSeparator + "\nProgram przerwany!\n");
    const size_t kept = platform::KeyBuffer::kCapacity + platform::KeyBuffer::kPendingCapacity;
    const auto& tones = b.tones();
    ASSERT_EQ(tones.size(), 2 + 2 * (kept - vortell::MaxPasswordLength));
    EXPECT_EQ(tones[0].hertz, 800);  // the buffer's beep, once
    EXPECT_EQ(std::count_if(tones.begin(), tones.end(), [](auto& t) { return t.hertz == 800; }), 1);
}

TEST(Vortell, WholeScreenForAPassword) {
    ScriptedBackend b;
    Script(b, Text("Haslo123") + Keys{kEnter});
    EXPECT_EQ(RunVortell(b), 0);
    EXPECT_EQ(Rows(b, 1, 25), vortell_screens::Expected("haslo123"));
    EXPECT_EQ(b.screen().CursorRow(), 21);
    EXPECT_EQ(b.screen().CursorColumn(), 1);
    EXPECT_TRUE(b.tones().empty());
}

// How the entry ends, by what is typed: rows 10 to 13, the cursor, the beeps.
struct EntryCase {
    const char* name;
    Keys typed;
    Keys ahead;            // waiting when the entry ends
    std::string password;  // empty: abandoned
    int beeps;
};
const EntryCase kEntries[] = {
    {"Esc at once", {kEsc}, {}, "", 0},
    {"Esc after typing loses the text", Text("abc") + Keys{kEsc}, {}, "", 0},
    {"keys typed after Esc are dropped", {kEsc}, Text("x") + Keys{kEnter}, "", 0},
    {"one character", Text("x") + Keys{kEnter}, {}, "x", 0},
    {"Backspace takes back the last",
     Text("abc") + Keys{kBackspace, kBackspace} + Text("Z") + Keys{kEnter},
     {},
     "aZ",
     0},
    {"Enter with nothing typed beeps, the entry goes on",
     Keys{kEnter} + Text("q") + Keys{kEnter},
     {},
     "q",
     1},
    {"Enter after everything was taken back",
     Text("a") + Keys{kBackspace, kEnter} + Text("b") + Keys{kEnter},
     {},
     "b",
     1},
    {"the 21st character beeps, Enter then ends",
     Text("abcdefghijklmnopqrstU") + Keys{kEnter},
     {},
     "abcdefghijklmnopqrst",
     1},
    {"twenty characters of punctuation",
     Text("~!@#$%^&*()_+`-={}|[") + Keys{kEnter},
     {},
     "~!@#$%^&*()_+`-={}|[",
     0},
    {"a blank alone", Text(" ") + Keys{kEnter}, {}, " ", 0},
    {"blanks anywhere", Text(" a b ") + Keys{kEnter}, {}, " a b ", 0},
    {"the scan code decides: Ctrl-Backspace and Ctrl-Enter",
     Text("ab") + Keys{{keys::Word(0x0E, 0x7F)}, {keys::Word(0x1C, 0x0A)}},
     {},
     "a",
     0},
    {"a keypad digit counts as the digit", Keys{{keys::Word(0x4C, '5')}, kEnter}, {}, "5", 0},
    {"keys typed after Enter are dropped", Text("ok") + Keys{kEnter},
     Text("z") + Keys{kEsc, kEnter}, "ok", 0},
};

TEST(Vortell, EntryOutcomes) {
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.name);
        ScriptedBackend b;
        Script(b, c.typed, c.ahead);
        EXPECT_EQ(RunVortell(b), 0);
        EXPECT_EQ(b.screen().RowText(10), "Podaj haslo:");
        EXPECT_EQ(b.screen().RowText(11), kSeparator);
        if (c.password.empty()) {
            EXPECT_EQ(Rows(b, 12, 14), "Program przerwany!\n\n\n");
            EXPECT_EQ(b.screen().CursorRow(), 13);
        } else {
            // Bytes, so that blanks count: the password and its code start in
            // column 25 and nothing follows them.
            const std::string code = vortell::OneWayCode(c.password);
            EXPECT_EQ(b.screen().RowBytes(12).substr(0, 25 + c.password.size()),
                      kLabelBefore + c.password + " ");
            EXPECT_EQ(b.screen().RowBytes(13).substr(0, 25 + code.size()),
                      kLabelAfter + code + " ");
            EXPECT_EQ(b.screen().RowText(14), kSeparator);
            EXPECT_EQ(b.screen().CursorRow(), 21);
        }
        EXPECT_EQ(b.screen().CursorColumn(), 1);
        EXPECT_EQ(Beeps(b), c.beeps);
    }
}

// Every refused key beeps once and leaves the text as it was.
TEST(Vortell, RefusedKeysBeep) {
    struct Refused {
        const char* name;
        Key key;
    };
    const Refused kRefused[] = {
        {"Enter on empty", kEnter},
        {"Backspace on empty", kBackspace},
        {"Tab", {keys::kTab}},
        {"Ctrl-A", {keys::Ctrl('A')}},
        {"Ctrl-Z", {keys::Ctrl('Z')}},
        {"Alt-X", {keys::Alt('X')}},
        {"F1", {keys::kF1}},
        {"F10", {keys::kF10}},
        {"Up", {keys::kUp}},
        {"Down", {keys::kDown}},
        {"Left", {keys::kLeft}},
        {"Right", {keys::kRight}},
        {"Ctrl-Break's key word 0", {keys::kBreak}},
        {"code 127", {keys::ForCharacter(127)}},
        {"code 200", {keys::ForCharacter(200)}},
    };
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.name);
        ScriptedBackend b;
        // Refused on an empty text and, unless only an empty one refuses it,
        // again after a character.
        const bool only_empty = c.key.word == keys::kEnter || c.key.word == keys::kBackspace;
        Script(b, Keys{c.key} + Text("k") + (only_empty ? Keys{} : Keys{c.key}) + Keys{kEnter});
        EXPECT_EQ(RunVortell(b), 0);
        EXPECT_EQ(b.screen().RowBytes(12).substr(0, 26), kLabelBefore + "k ");
        EXPECT_EQ(Beeps(b), only_empty ? 1 : 2);
    }
}

TEST(Vortell, NothingShownWhileTyping) {
    // The script runs out mid-entry: the screen is what the user sees then.
    ScriptedBackend b;
    Script(b, Text("secret") + Keys{kBackspace, kBackspace} + Text("  x"));
    EXPECT_EQ(RunVortell(b), platform::kScriptExhausted);
    EXPECT_EQ(b.screen().RowBytes(10), "Podaj haslo: " + std::string(67, ' '));
    EXPECT_EQ(Rows(b, 11, 25), std::string(15, '\n'));
    EXPECT_EQ(b.screen().CursorRow(), 10);
    EXPECT_EQ(b.screen().CursorColumn(), 14);
}

TEST(Vortell, KeysTypedBeforeTheEntryAreDropped) {
    ScriptedBackend b;
    // Waiting from the start, so in the buffer before the entry's first flush;
    // F1 comes from readkey as two codes.
    for (uint16_t w : {keys::ForCharacter('x'), keys::kF1, keys::kEnter, keys::kEsc, keys::kTab})
        b.Press(w);
    Script(b, Text("ab") + Keys{kEnter});
    EXPECT_EQ(RunVortell(b), 0);
    EXPECT_EQ(b.screen().RowText(12), kLabelBefore + "ab");
    EXPECT_EQ(Beeps(b), 0);
}

// Ctrl-Break during the entry only beeps; the break is acted on once the entry
// has ended: at the closing flush when keys wait, else at the line end after it.
TEST(Vortell, BreakDuringEntry) {
    struct BreakCase {
        const char* name;
        Keys typed, ahead;
        std::string rows_10_to_12;
        int cursor_row;
    };
    const BreakCase kBreaks[] = {
        {"then Enter",
         Text("a") + Keys{kBreak} + Text("b") + Keys{kEnter},
         {},
         "Podaj haslo:\n^C\n\n",
         12},
        {"then Esc", Keys{kBreak, kEsc}, {}, "Podaj haslo:\n^C\n\n", 12},
        {"keys waiting after Enter", Text("a") + Keys{kBreak, kEnter}, Text("zz"),
         "Podaj haslo: ^C\n\n\n", 11},
    };
    for (const BreakCase& c : kBreaks) {
        SCOPED_TRACE(c.name);
        ScriptedBackend b;
        Script(b, c.typed, c.ahead);
        EXPECT_EQ(RunVortell(b), 255);
        EXPECT_EQ(Rows(b, 10, 12), c.rows_10_to_12);
        EXPECT_EQ(Rows(b, 13, 25), std::string(13, '\n'));
        EXPECT_EQ(b.screen().CursorRow(), c.cursor_row);
        EXPECT_EQ(b.screen().CursorColumn(), 1);
        EXPECT_EQ(Beeps(b), 1);
    }
}

TEST(Vortell, SamePasswordSameCodeEveryRun) {
    std::string first;
    for (int run = 0; run < 3; ++run) {
        ScriptedBackend b;
        b.SetTime({static_cast<uint8_t>(run * 7), 30, static_cast<uint8_t>(run), 50});
        Script(b, Text("Same pw") + Keys{kEnter});
        EXPECT_EQ(RunVortell(b), 0);
        if (run == 0) first = b.screen().RowBytes(13);
        EXPECT_EQ(b.screen().RowBytes(13), first);
    }
}

}  // namespace
