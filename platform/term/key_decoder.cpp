#include "platform/term/key_decoder.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/model/console_model.h"

namespace term {
namespace {

using keys::Word;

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
    {"[H",   Word(0x47, 0)},       // Home, normal mode
    {"[F",   Word(0x4F, 0)},       // End
    {"OH",   Word(0x47, 0)},       // Home, application mode
    {"OF",   Word(0x4F, 0)},       // End
    {"[1~",  Word(0x47, 0)},       // Home (linux console, vt220)
    {"[2~",  Word(0x52, 0)},       // Insert
    {"[3~",  Word(0x53, 0)},       // Delete
    {"[4~",  Word(0x4F, 0)},       // End (linux console, vt220)
    {"[5~",  Word(0x49, 0)},       // PgUp
    {"[6~",  Word(0x51, 0)},       // PgDn
    {"[7~",  Word(0x47, 0)},       // Home (rxvt)
    {"[8~",  Word(0x4F, 0)},       // End (rxvt)
    {"OP",   keys::kF1},           // F1 (xterm)
    {"OQ",   Word(0x3C, 0)},       // F2
    {"OR",   Word(0x3D, 0)},       // F3
    {"OS",   Word(0x3E, 0)},       // F4
    {"[P",   keys::kF1},           // F1 with a modifier (xterm: "[1;2P")
    {"[Q",   Word(0x3C, 0)},       // F2 with a modifier
    {"[R",   Word(0x3D, 0)},       // F3 with a modifier
    {"[S",   Word(0x3E, 0)},       // F4 with a modifier
    {"[[A",  keys::kF1},           // F1 (linux console)
    {"[[B",  Word(0x3C, 0)},       // F2
    {"[[C",  Word(0x3D, 0)},       // F3
    {"[[D",  Word(0x3E, 0)},       // F4
    {"[[E",  Word(0x3F, 0)},       // F5
    {"[11~", keys::kF1},           // F1 (vt220)
    {"[12~", Word(0x3C, 0)},       // F2
    {"[13~", Word(0x3D, 0)},       // F3
    {"[14~", Word(0x3E, 0)},       // F4
    {"[15~", Word(0x3F, 0)},       // F5 (xterm, vt220)
    {"[17~", Word(0x40, 0)},       // F6
    {"[18~", Word(0x41, 0)},       // F7
    {"[19~", Word(0x42, 0)},       // F8
    {"[20~", Word(0x43, 0)},       // F9
    {"[21~", keys::kF10},          // F10
    {"[23~", Word(0x85, 0)},       // F11
    {"[24~", Word(0x86, 0)},       // F12
    {"[Z",   Word(0x0F, 0)},       // Shift-Tab
    {"OM",   keys::kEnter},        // keypad Enter, application mode
    {"Oj",   Word(0x37, '*')},     // keypad *
    {"Ok",   Word(0x4E, '+')},     // keypad +
    {"Om",   Word(0x4A, '-')},     // keypad -
    {"On",   Word(0x53, '.')},     // keypad .
    {"Oo",   Word(0x35, '/')},     // keypad /
    {"Op",   Word(0x52, '0')},     // keypad 0
    {"Oq",   Word(0x4F, '1')},     // keypad 1
    {"Or",   Word(0x50, '2')},     // keypad 2
    {"Os",   Word(0x51, '3')},     // keypad 3
    {"Ot",   Word(0x4B, '4')},     // keypad 4
    {"Ou",   Word(0x4C, '5')},     // keypad 5
    {"Ov",   Word(0x4D, '6')},     // keypad 6
    {"Ow",   Word(0x47, '7')},     // keypad 7
    {"Ox",   Word(0x48, '8')},     // keypad 8
    {"Oy",   Word(0x49, '9')},     // keypad 9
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

// Alt with a digit row key: no character, scan codes 0x78..0x83.
constexpr std::string_view kAltDigitRow = "1234567890-=";

constexpr size_t kMaxSequence = 32;

Step Key(uint16_t word, size_t length) { return {Outcome::kKey, {word, false}, length}; }
Step Drop(size_t length) { return {Outcome::kDrop, {}, length}; }
Step NeedMore() { return {Outcome::kNeedMore, {}, 0}; }

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }

Step Lookup(const std::string& folded, size_t length) {
    for (const Sequence& s : kSequences)
        if (s.bytes == folded) return Key(s.word, length);
    return Drop(length);  // a well-formed sequence we have no key for
}

// bytes[0] is Esc and bytes[1] '['.
Step DecodeCsi(std::string_view bytes, bool final) {
    if (bytes.size() >= 3 && bytes[2] == '[') {  // linux console F1..F5: Esc [ [ letter
        if (bytes.size() == 3) return final ? Key(keys::kEsc, 1) : NeedMore();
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
            return Drop(i);  // broken off by a byte that has no place in it
        }
        if (i + 1 >= kMaxSequence) return Drop(i + 1);
    }
    return final ? Key(keys::kEsc, 1) : NeedMore();
}

// bytes[0] is Esc and bytes[1] 'O'.
Step DecodeSs3(std::string_view bytes, bool final) {
    for (size_t i = 2; i < bytes.size() && i < kMaxSequence; ++i) {
        uint8_t b = At(bytes, i);
        if ((b >= '0' && b <= '9') || b == ';') continue;  // modifier digits
        if (b >= 0x40 && b <= 0x7E) return Lookup(std::string("O") + static_cast<char>(b), i + 1);
        return Drop(i);
    }
    if (bytes.size() >= kMaxSequence) return Drop(kMaxSequence);
    if (!final) return NeedMore();
    return bytes.size() == 2 ? Key(keys::Alt('O'), 2) : Key(keys::kEsc, 1);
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
        if (inner.outcome == Outcome::kKey && inner.length == 1) return Key(keys::kEsc, 1);
        inner.length += 1;
        return inner;
    }
    if (next == '[') return DecodeCsi(bytes, final);
    if (next == 'O') return DecodeSs3(bytes, final);
    if (next >= 'a' && next <= 'z') return Key(keys::Alt(static_cast<char>(next - 'a' + 'A')), 2);
    if (next >= 'A' && next <= 'Z') return Key(keys::Alt(static_cast<char>(next)), 2);
    if (size_t d = kAltDigitRow.find(static_cast<char>(next)); d != std::string_view::npos)
        return Key(Word(static_cast<uint8_t>(0x78 + d), 0), 2);
    // Alt with Backspace, Enter or Tab: the key's scan code alone, as Alt with
    // a letter (not Esc and then the key).
    if (next == 0x7F || next == 0x08) return Key(Word(0x0E, 0), 2);
    if (next == '\r') return Key(Word(0x1C, 0), 2);
    if (next == '\t') return Key(Word(0xA5, 0), 2);
    if (next > 0x20 && next < 0x7F) return Drop(2);  // Alt with a key that has no Alt word here
    return Key(keys::kEsc, 1);                       // Esc, then whatever follows on its own
}

Step DecodeUtf8(std::string_view bytes, bool final) {
    uint8_t lead = At(bytes, 0);
    size_t length;
    char32_t code_point;
    uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return Drop(1);
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return final ? Drop(bytes.size()) : NeedMore();
        uint8_t b = At(bytes, i);
        uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return Drop(i);
        code_point = code_point << 6 | (b & 0x3F);
    }
    int code = console::FromUnicode(code_point);
    if (code <= 0 || code > 0xFF) return Drop(length);  // no such character in code page 437
    return Key(Word(0, static_cast<uint8_t>(code)), length);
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
