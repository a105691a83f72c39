#include "platform/term/key_decoder.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/model/console_model.h"
#include "platform/model/utf8.h"

namespace term {
namespace {

using keys::Word;
namespace scan = keys::scan;

// Escape sequences after their Esc, folded to one form first: CSI sequences
// lose their modifier parameters ("[1;5A" -> "[A", "[15;2~" -> "[15~"), SS3
// ones their digits ("O2P" -> "OP").
struct Sequence {
    std::string_view bytes;
    uint16_t word;
};
// clang-format off
constexpr Sequence kSequences[] = {
    {"[A",   keys::kUp},           // Up, normal mode
    {"[B",   keys::kDown},         // Down
    {"[C",   keys::kRight},        // Right
    {"[D",   keys::kLeft},         // Left
    {"OA",   keys::kUp},           // Up, application mode
    {"OB",   keys::kDown},         // Down
    {"OC",   keys::kRight},        // Right
    {"OD",   keys::kLeft},         // Left
    {"[H",   keys::kHome},         // Home, normal mode
    {"[F",   keys::kEnd},          // End
    {"OH",   keys::kHome},         // Home, application mode
    {"OF",   keys::kEnd},          // End
    {"[1~",  keys::kHome},         // Home (linux console, vt220)
    {"[2~",  keys::kInsert},       // Insert
    {"[3~",  keys::kDelete},       // Delete
    {"[4~",  keys::kEnd},          // End (linux console, vt220)
    {"[5~",  keys::kPgUp},         // PgUp
    {"[6~",  keys::kPgDn},         // PgDn
    {"[7~",  keys::kHome},         // Home (rxvt)
    {"[8~",  keys::kEnd},          // End (rxvt)
    {"OP",   keys::F(1)},          // F1 (xterm)
    {"OQ",   keys::F(2)},          // F2
    {"OR",   keys::F(3)},          // F3
    {"OS",   keys::F(4)},          // F4
    {"[P",   keys::F(1)},          // F1 with a modifier (xterm: "[1;2P")
    {"[Q",   keys::F(2)},          // F2 with a modifier
    {"[R",   keys::F(3)},          // F3 with a modifier
    {"[S",   keys::F(4)},          // F4 with a modifier
    {"[[A",  keys::F(1)},          // F1 (linux console)
    {"[[B",  keys::F(2)},          // F2
    {"[[C",  keys::F(3)},          // F3
    {"[[D",  keys::F(4)},          // F4
    {"[[E",  keys::F(5)},          // F5
    {"[11~", keys::F(1)},          // F1 (vt220)
    {"[12~", keys::F(2)},          // F2
    {"[13~", keys::F(3)},          // F3
    {"[14~", keys::F(4)},          // F4
    {"[15~", keys::F(5)},          // F5 (xterm, vt220)
    {"[17~", keys::F(6)},          // F6
    {"[18~", keys::F(7)},          // F7
    {"[19~", keys::F(8)},          // F8
    {"[20~", keys::F(9)},          // F9
    {"[21~", keys::F(10)},         // F10
    {"[23~", keys::F(11)},         // F11
    {"[24~", keys::F(12)},         // F12
    {"[Z",   keys::kShiftTab},     // Shift-Tab
    {"OM",   keys::kEnter},        // keypad Enter, application mode
    // The keypad in application mode: its characters with the keys' scan codes.
    {"Oj",   Word(scan::kKeypadStar, '*')},
    {"Ok",   Word(scan::kKeypadPlus, '+')},
    {"Om",   Word(scan::kKeypadMinus, '-')},
    {"On",   Word(scan::kDelete, '.')},
    {"Oo",   Word(0x35, '/')},     // keypad /: the / key's scan code
    {"Op",   Word(scan::kInsert, '0')},
    {"Oq",   Word(scan::kEnd, '1')},
    {"Or",   Word(scan::kDown, '2')},
    {"Os",   Word(scan::kPgDn, '3')},
    {"Ot",   Word(scan::kLeft, '4')},
    {"Ou",   Word(scan::kKeypadCenter, '5')},
    {"Ov",   Word(scan::kRight, '6')},
    {"Ow",   Word(scan::kHome, '7')},
    {"Ox",   Word(scan::kUp, '8')},
    {"Oy",   Word(scan::kPgUp, '9')},
};
// clang-format on

// Single bytes whose key is not the plain character's.
struct ByteKey {
    uint8_t byte;
    uint16_t word;
};
constexpr ByteKey kByteKeys[] = {
    {0x00, Word(0x03, 0)},     // Ctrl-@ (Ctrl-2)
    {0x08, keys::kBackspace},  // BS
    {0x09, keys::kTab},
    {0x0A, keys::kEnter},  // LF
    {0x0D, keys::kEnter},  // CR
    {0x1B, keys::kEsc},
    {0x7F, keys::kBackspace},  // DEL: what most terminals send for Backspace
};

constexpr size_t kMaxSequence = 32;

Step Key(uint16_t word, size_t length) { return {Outcome::kKey, {word, false}, length}; }
Step Drop(size_t length) { return {Outcome::kDrop, {}, length}; }
Step NeedMore() { return {Outcome::kNeedMore, {}, 0}; }

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

// Esc and '[' with nothing after them in time: Alt-[, then what followed on its own.
Step AltBracket() { return Key(keys::WithAlt(keys::ForCharacter('[')), 2); }

Step Lookup(const std::string& folded, size_t length) {
    for (const Sequence& s : kSequences)
        if (s.bytes == folded) return Key(s.word, length);
    return Drop(length);  // a well-formed sequence we have no key for
}

// bytes[0] is Esc and bytes[1] '['.
Step DecodeCsi(std::string_view bytes, bool final) {
    if (bytes.size() >= 3 && bytes[2] == '[') {  // linux console F1..F5: Esc [ [ letter
        if (bytes.size() == 3) return final ? AltBracket() : NeedMore();
        uint8_t last = At(bytes, 3);
        if (last < 0x40 || last > 0x7E) return Drop(3);
        return Lookup(std::string("[[") + static_cast<char>(last), 4);
    }
    std::string first_parameter;
    bool in_first = true;
    for (size_t i = 2; i < bytes.size(); ++i) {
        uint8_t b = At(bytes, i);
        if (b >= 0x30 && b <= 0x3F) {  // parameter bytes
            if (b == ';')
                in_first = false;
            else if (in_first && first_parameter.size() < 8)
                first_parameter += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x2F) {  // intermediate bytes
        } else if (b >= 0x40 && b <= 0x7E) {  // final byte
            if (b == '~') return Lookup("[" + first_parameter + "~", i + 1);
            return Lookup(std::string("[") + static_cast<char>(b), i + 1);
        } else {
            // Broken off by a byte that has no place in it (the next key came
            // at once): Alt-[, then what followed on its own.
            return AltBracket();
        }
        if (i + 1 >= kMaxSequence) return Drop(i + 1);
    }
    return final ? AltBracket() : NeedMore();
}

// bytes[0] is Esc and bytes[1] 'O'.
Step DecodeSs3(std::string_view bytes, bool final) {
    for (size_t i = 2; i < bytes.size() && i < kMaxSequence; ++i) {
        uint8_t b = At(bytes, i);
        if ((b >= '0' && b <= '9') || b == ';') continue;  // modifier digits
        if (b >= 0x40 && b <= 0x7E) return Lookup(std::string("O") + static_cast<char>(b), i + 1);
        return Key(keys::Alt('O'), 2);  // broken off, as above for Alt-[
    }
    if (bytes.size() >= kMaxSequence) return Drop(kMaxSequence);
    if (!final) return NeedMore();
    return Key(keys::Alt('O'), 2);  // Alt-O, then what followed on its own
}

Step DecodeUtf8(std::string_view bytes, bool final) {
    const utf8::Front front = utf8::DecodeFront(bytes);
    if (front.kind == utf8::Front::kInvalid) return Drop(front.length);
    if (front.kind == utf8::Front::kIncomplete) return final ? Drop(bytes.size()) : NeedMore();
    const size_t length = front.length;
    int code = console::FromUnicode(front.code_point);
    if (code <= 0 || code > 0xFF)
        return Key(keys::kWithoutCharacter, length);  // not in the code page
    return Key(Word(0, static_cast<uint8_t>(code)), length);
}

Step DecodeEscape(std::string_view bytes, bool final) {
    if (bytes.size() == 1) return final ? Key(keys::kEsc, 1) : NeedMore();
    uint8_t next = At(bytes, 1);
    if (next == 0x1B) {
        // Alt with a key that sends a sequence (rxvt, PuTTY): Esc before the
        // sequence. The key as without Alt, as other modifiers are folded.
        if (bytes.size() == 2) return final ? Key(keys::kEsc, 1) : NeedMore();
        if (bytes[2] != '[' && bytes[2] != 'O') return Key(keys::kEsc, 1);
        Step inner = DecodeEscape(bytes.substr(1), final);
        if (inner.outcome == Outcome::kNeedMore) return inner;
        // Not a whole sequence (Alt-[ or Alt-O after all): Esc, then that key.
        if (inner.outcome == Outcome::kKey && inner.length <= 2) return Key(keys::kEsc, 1);
        inner.length += 1;
        return inner;
    }
    if (next == '[') return DecodeCsi(bytes, final);
    if (next == 'O') return DecodeSs3(bytes, final);
    // Alt with any other key: one key, never Esc and then the key.
    Step inner = DecodeFront(bytes.substr(1), final);
    if (inner.outcome == Outcome::kNeedMore) return inner;
    if (inner.outcome == Outcome::kDrop) return Key(keys::kEsc, 1);  // then what follows
    if (!inner.event.is_break) inner.event.word = keys::WithAlt(inner.event.word);
    inner.length += 1;
    return inner;
}

}  // namespace

Step DecodeFront(std::string_view bytes, bool final) {
    uint8_t b = At(bytes, 0);
    if (b == 0x1B) return DecodeEscape(bytes, final);
    if (b == 0x03) return {Outcome::kKey, {keys::kBreak, true}, 1};
    for (const ByteKey& k : kByteKeys)
        if (k.byte == b) return Key(k.word, 1);
    if (b < 0x80) return Key(keys::ForCharacter(b), 1);
    return DecodeUtf8(bytes, final);
}

void KeyDecoder::Drain(bool final, std::vector<KeyEvent>& out) {
    size_t pos = 0;
    while (pos < held_.size()) {
        Step step = DecodeFront(std::string_view(held_).substr(pos), final);
        if (step.outcome == Outcome::kNeedMore) break;
        if (step.outcome == Outcome::kKey) out.push_back(step.event);
        pos += std::max<size_t>(step.length, 1);
    }
    held_.erase(0, pos);
}

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms, std::vector<KeyEvent>& out) {
    if (bytes.empty()) return;
    held_.append(bytes);
    Drain(false, out);
    if (!held_.empty()) {
        // What is left begins a sequence: it waits from now unless it waited before.
        if (held_.size() <= bytes.size()) held_since_ms_ = now_ms;
        Advance(now_ms, out);
    }
}

void KeyDecoder::Advance(int64_t now_ms, std::vector<KeyEvent>& out) {
    while (!held_.empty() && now_ms - held_since_ms_ >= timeout_ms_) {
        // Decide the front, then decode what follows (which waited as long).
        Step step = DecodeFront(held_, true);
        if (step.outcome == Outcome::kKey) out.push_back(step.event);
        held_.erase(0, std::max<size_t>(step.length, 1));
        Drain(false, out);
    }
}

}  // namespace term
