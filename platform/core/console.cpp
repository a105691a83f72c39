/*
 * Carries text between the program and the console model of the Context that Ctx() returns. Writes
 * put their bytes into the model and finish in EndWrite, which acts on a pending break before
 * pacing; moving the cursor or the window only marks a change. Number input takes keys from the
 * key buffer into an echoed, edited line, then parses the first token between blanks. A blank line
 * is read past, while a token that is no number ends the run with error 106.
 */
#include "platform/console.h"

#include <string>

#include "platform/core/context.h"
#include "platform/core/real_format.h"
#include "platform/keys.h"

namespace console {
namespace {

using platform::core::Bell;
using platform::core::Context;
using platform::core::Ctx;

inline void PutBytes(Context& c, const char* text, size_t length) {
    // PutText returns how many bells the text held; they sound one by one once the whole text is
    // in the model.
    for (int bells = c.model.PutText(std::string_view(text, length)); bells > 0; --bells) Bell(c);
}

// The end of every write statement: the break check, then presentation at its pace.
inline void EndWrite(Context& c) {
    c.pacer.Changed();
    c.pacer.Output();
    // Comes after the text is in the model, so that "^C" follows this statement's own output.
    // ActOnBreak does not return, so AfterWrite is then skipped.
    if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
    c.pacer.AfterWrite();
}

// Decimal text at the end of out[0..12): returns where it starts.
char* FormatInt(int32_t value, char* end) {
    char* p = end;
    // Negated as unsigned because INT32_MIN has no positive int32_t: 0 - 0x80000000 gives
    // 2147483648.
    uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Runs at least once, so that 0 gives "0" and not an empty text.
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    return p;
}

// Echo of the number line: one character, or the last one taken back.
void Echo(Context& c, uint8_t code) {
    c.model.Put(code);
    c.pacer.Changed();
    c.pacer.Output();
}
// At the start of a continued row the character taken back stands at the end
// of the row above, where the cursor then goes.
void EraseLast(Context& c) {
    console::Model& m = c.model;
    if (m.CursorColumn() == m.WindowLeft() && m.CursorRow() > m.WindowTop()) {
        // GotoXY counts from the window's corner: in a window of columns 10 to 30 the last column
        // is 30 - 10 + 1 = 21. The second GotoXY is needed because writing the blank moves the
        // cursor on.
        const int column = m.WindowRight() - m.WindowLeft() + 1, row = m.WhereY() - 1;
        m.GotoXY(column, row);
        m.Put(' ');
        m.GotoXY(column, row);
    } else {
        m.Put(8);
        m.Put(' ');
        m.Put(8);
    }
    c.pacer.Changed();
}

// One edited line, ended by Enter (echoed as a line end).
std::string ReadLine(Context& c) {
    constexpr size_t kMaxLine = 126;
    std::string line;
    c.pending_scan = -1;
    for (;;) {
        // Checked before the wait for a break already pending, and again after it because the wait
        // polls for input. Either way the break wins over the key that Pop would take.
        if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
        platform::core::AwaitKey(c);
        if (c.keys.BreakMarked()) platform::core::ActOnBreak(c);
        uint8_t code = keys::Ascii(c.keys.Pop());
        if (code == 13) {
            Echo(c, 13);
            Echo(c, 10);
            return line;
        }
        if (code == 8) {
            if (!line.empty()) {
                line.pop_back();
                EraseLast(c);
            }
        } else if (code == 27) {
            // One character at a time, so that EraseLast can step back over each row start the
            // line has crossed.
            while (!line.empty()) {
                line.pop_back();
                EraseLast(c);
            }
        } else if (code >= 32 && code != 127 && line.size() < kMaxLine) {  // the code page's glyphs
            line.push_back(static_cast<char>(code));
            Echo(c, code);
        }
    }
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// [sign]decimal within the signed 32-bit range, or [sign]$hex of at most 32 bits.
bool ParseWholeNumber(std::string_view token, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i < token.size() && token[i] == '$') {
        ++i;
        if (i == token.size()) return false;
        uint64_t v = 0;
        for (; i < token.size(); ++i) {
            int h = HexValue(token[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<uint64_t>(h);
            // Checked at every digit, so v stays far below 64 bits however long the token is, and
            // leading zeros do no harm.
            if (v > 0xFFFFFFFFULL) return false;
        }
        uint32_t bits = static_cast<uint32_t>(v);
        // The bits are taken as they are: $FFFFFFFF gives -1, and -$10 gives 0 - 16 = -16.
        value = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    if (i == token.size()) return false;
    uint64_t v = 0;
    // The negative side reaches one further, so -2147483648 is accepted and 2147483648 is not.
    const uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(token[i] - '0');
        if (v > limit) return false;
    }
    value = static_cast<int32_t>(negative ? 0 - static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return true;
}

}  // namespace

// A cursor moved is a change to show, though no output (a poll may still wait).
void window(int x1, int y1, int x2, int y2) {
    Context& c = Ctx();
    c.model.SetWindow(x1, y1, x2, y2);
    c.pacer.Changed();
}

void clrscr() {
    Context& c = Ctx();
    c.model.Clear();
    c.pacer.Changed();
    c.pacer.Output();
}

void gotoxy(int column, int row) {
    Context& c = Ctx();
    c.model.GotoXY(column, row);
    c.pacer.Changed();
}

int wherex() { return Ctx().model.WhereX(); }
int wherey() { return Ctx().model.WhereY(); }

void write_text(std::string_view text) {
    Context& c = Ctx();
    PutBytes(c, text.data(), text.size());
    EndWrite(c);
}

void write_char(uint8_t code) {
    Context& c = Ctx();
    if (c.model.Put(code)) Bell(c);
    EndWrite(c);
}

void write_int(int32_t value) {
    Context& c = Ctx();
    // Room for the longest value, "-2147483648", which takes 11 characters.
    char text[12];
    char* start = FormatInt(value, text + sizeof text);
    PutBytes(c, start, static_cast<size_t>(text + sizeof text - start));
    EndWrite(c);
}

void write_real(double value, int width, int decimals) {
    Context& c = Ctx();
    char text[kRealTextCapacity];
    // FormatReal fills text and returns its length before PutBytes is entered, so the bytes are
    // ready when they are read.
    PutBytes(c, text, FormatReal(value, width, decimals, text));
    EndWrite(c);
}

void line_end() {
    Context& c = Ctx();
    c.model.Put(13);
    c.model.Put(10);
    EndWrite(c);
}

void write_line(std::string_view text) {
    Context& c = Ctx();
    PutBytes(c, text.data(), text.size());
    c.model.Put(13);
    c.model.Put(10);
    EndWrite(c);
}

int32_t read_whole_number() {
    // Read here and not in a helper, since the macro gives the return address of the function it
    // stands in.
    const void* caller = PLATFORM_CALLER_ADDRESS();
    Context& c = Ctx();
    for (;;) {
        std::string line = ReadLine(c);
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;  // blank line: read another
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        // Characters past the 32nd are cut off unseen, so 32 zeros and a 7 read as 0.
        std::string_view token(line.data() + start, std::min<size_t>(end - start, 32));
        int32_t value;
        if (!ParseWholeNumber(token, value)) platform::core::Fail(106, caller);
        return value;
    }
}

}  // namespace console
