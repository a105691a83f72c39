#include "platform/term/key_decoder.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <iterator>
#include <optional>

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

// Reports that go on past their final byte, by their bytes after Esc (not
// folded): how many bytes follow.
struct TrailedReport {
    std::string_view bytes;
    size_t trailing;
};
constexpr TrailedReport kTrailedReports[] = {
    {"[M", 3},  // X10 mouse: button and place, a byte each
};

// Control strings the terminal sends, by the byte after their Esc: all that
// follows up to the string terminator (Esc \) or a BEL is one report.
constexpr char kControlStrings[] = {
    ']',  // OSC: an operating system command's reply (colours, clipboard)
    'P',  // DCS: a device control string (settings and capabilities asked)
    'X',  // SOS
    '^',  // PM
    '_',  // APC
};

constexpr size_t kMaxString = 1 << 16;  // longer without its terminator: dropped up to here

// CSI sequences that are the terminal's reports, not keys: by their private
// marker (the first parameter byte, when one of "<=>?"), intermediate and final byte.
struct ReportForm {
    char marker, intermediate, final;
    Report::Kind kind;
};
constexpr ReportForm kReportForms[] = {
    {'<', 0, 'M', Report::kMousePress},        // SGR mouse: pressed or moved
    {'<', 0, 'm', Report::kMouseRelease},      // SGR mouse: released
    {'?', 0, 'c', Report::kDeviceAttributes},  // DA1
    {'?', '$', 'y', Report::kModeState},       // DECRQM, a private mode
    {0, 0, 't', Report::kWindowReport},        // CSI 14 t, CSI 16 t answers
};

// The report a whole CSI sequence is, if it is one (its parameters parsed).
std::optional<Report> AsReport(std::string_view sequence) {
    const char final = sequence.back();
    std::string_view body = sequence.substr(2, sequence.size() - 3);
    char marker = 0, intermediate = 0;
    if (!body.empty() && body.front() >= '<' && body.front() <= '?') {
        marker = body.front();
        body.remove_prefix(1);
    }
    if (!body.empty() && body.back() >= 0x20 && body.back() <= 0x2F) {
        intermediate = body.back();
        body.remove_suffix(1);
    }
    for (const ReportForm& form : kReportForms) {
        if (form.marker != marker || form.intermediate != intermediate || form.final != final)
            continue;
        Report report{form.kind};
        if (body.empty()) return report;
        for (size_t i = 0; i <= body.size(); ++i) {
            if (i < body.size() && body[i] >= '0' && body[i] <= '9') {
                int& p = report.params[report.count];
                if (p < 100000) p = p * 10 + (body[i] - '0');
            } else if (i == body.size() || body[i] == ';') {
                if (++report.count == std::size(report.params)) break;
            } else {
                return std::nullopt;  // not a report's parameters
            }
        }
        return report;
    }
    return std::nullopt;
}

// Long enough for a terminal's whole list of features (DA1).
constexpr size_t kMaxSequence = 64;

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
            for (const TrailedReport& r : kTrailedReports) {
                if (bytes.substr(1, i) != r.bytes) continue;
                if (bytes.size() >= i + 1 + r.trailing) return Drop(i + 1 + r.trailing);
                return final ? Drop(bytes.size()) : NeedMore();
            }
            if (std::optional<Report> report = AsReport(bytes.substr(0, i + 1)))
                return {Outcome::kReport, {}, i + 1, *report};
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

// A character's key from `length` bytes.
Step CharacterKey(char32_t code_point, size_t length) {
    int code = console::FromUnicode(code_point);
    if (code <= 0 || code > 0xFF)
        return Key(keys::kWithoutCharacter, length);  // not in the code page
    return Key(Word(0, static_cast<uint8_t>(code)), length);
}

Step DecodeUtf8(std::string_view bytes, bool final) {
    const utf8::Front front = utf8::DecodeFront(bytes);
    if (front.kind == utf8::Front::kInvalid) return Drop(front.length);
    if (front.kind == utf8::Front::kIncomplete) return final ? Drop(bytes.size()) : NeedMore();
    return CharacterKey(front.code_point, front.length);
}

// bytes[0] is Esc and bytes[1] a control string's introducer: the string
// dropped whole, or nothing when it is none after all (broken off by a byte
// that has no place in it, or unfinished at the timeout: Alt and that key).
std::optional<Step> DecodeControlString(std::string_view bytes, bool final) {
    for (size_t i = 2; i < bytes.size(); ++i) {
        const uint8_t b = At(bytes, i);
        if (b == 0x07) return Drop(i + 1);
        if (b == 0x1B) {
            if (i + 1 == bytes.size()) break;
            if (bytes[i + 1] == '\\') return Drop(i + 2);
            return std::nullopt;
        }
        if (b < 0x20 || b == 0x7F) return std::nullopt;
        if (i + 1 >= kMaxString) return Drop(i + 1);
    }
    if (final) return std::nullopt;
    return NeedMore();
}

Step DecodeEscape(std::string_view bytes, bool final, const KeyCharset& charset) {
    if (bytes.size() == 1) return final ? Key(keys::kEsc, 1) : NeedMore();
    uint8_t next = At(bytes, 1);
    if (next == 0x1B) {
        // Alt with a key that sends a sequence (rxvt, PuTTY): Esc before the
        // sequence. The key as without Alt, as other modifiers are folded.
        if (bytes.size() == 2) return final ? Key(keys::kEsc, 1) : NeedMore();
        if (bytes[2] != '[' && bytes[2] != 'O') return Key(keys::kEsc, 1);
        Step inner = DecodeEscape(bytes.substr(1), final, charset);
        if (inner.outcome == Outcome::kNeedMore) return inner;
        if (inner.outcome == Outcome::kReport) return Key(keys::kEsc, 1);  // then the report
        // Not a whole sequence (Alt-[ or Alt-O after all): Esc, then that key.
        if (inner.outcome == Outcome::kKey && inner.length <= 2) return Key(keys::kEsc, 1);
        inner.length += 1;
        return inner;
    }
    if (next == '[') return DecodeCsi(bytes, final);
    if (next == 'O') return DecodeSs3(bytes, final);
    if (std::find(std::begin(kControlStrings), std::end(kControlStrings), next) !=
        std::end(kControlStrings)) {
        if (std::optional<Step> report = DecodeControlString(bytes, final)) return *report;
    }
    // Alt with any other key: one key, never Esc and then the key.
    Step inner = DecodeFront(bytes.substr(1), final, charset);
    if (inner.outcome == Outcome::kNeedMore) return inner;
    if (inner.outcome == Outcome::kDrop) return Key(keys::kEsc, 1);  // then what follows
    if (!inner.event.is_break) inner.event.word = keys::WithAlt(inner.event.word);
    inner.length += 1;
    return inner;
}

// The longest character of a character set (GB18030's four bytes).
constexpr size_t kMaxCharacter = 4;

}  // namespace

KeyCharset KeyCharset::For(std::string_view codeset) {
    iconv_t from = iconv_open("UTF-32LE", std::string(codeset).c_str());
    if (from == reinterpret_cast<iconv_t>(-1)) return {};
    KeyCharset charset;
    charset.from_ = std::shared_ptr<void>(from, [](void* cd) { iconv_close(cd); });
    // A character set in which no byte from 0x80 on begins a character is
    // ASCII, or as good as ASCII.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        if (charset.DecodeCharacter(std::string_view(&byte, 1), false).outcome != Outcome::kDrop)
            return charset;
    }
    return {};
}

Step KeyCharset::DecodeCharacter(std::string_view bytes, bool final) const {
    if (!from_) return DecodeUtf8(bytes, final);
    iconv_t from = from_.get();
    for (size_t length = 1; length <= std::min(bytes.size(), kMaxCharacter); ++length) {
        char out[4 * kMaxCharacter];
        char* in_ptr = const_cast<char*>(bytes.data());
        size_t in_left = length;
        char* out_ptr = out;
        size_t out_left = sizeof out;
        iconv(from, nullptr, nullptr, nullptr, nullptr);
        const bool failed =
            iconv(from, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1);
        const size_t used = std::max<size_t>(length - in_left, 1);
        if (failed && errno == EINVAL && out_ptr == out) continue;  // the character goes on
        if (failed && errno == EILSEQ && out_ptr == out) return Drop(1);
        // A character held back for a combining one that might follow comes out now.
        iconv(from, nullptr, nullptr, &out_ptr, &out_left);
        if (out_ptr - out < 4) return Drop(used);
        const auto at = [&](int i) { return static_cast<char32_t>(static_cast<uint8_t>(out[i])); };
        return CharacterKey(at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24, used);
    }
    if (bytes.size() >= kMaxCharacter) return Drop(1);
    return final ? Drop(bytes.size()) : NeedMore();
}

Step DecodeFront(std::string_view bytes, bool final, const KeyCharset& charset) {
    uint8_t b = At(bytes, 0);
    if (b == 0x1B) return DecodeEscape(bytes, final, charset);
    if (b == 0x03) return {Outcome::kKey, {keys::kBreak, true}, 1};
    for (const ByteKey& k : kByteKeys)
        if (k.byte == b) return Key(k.word, 1);
    if (b < 0x80) return Key(keys::ForCharacter(b), 1);
    return charset.DecodeCharacter(bytes, final);
}

void KeyDecoder::Drain(bool final, std::vector<KeyEvent>& out) {
    size_t pos = 0;
    while (pos < held_.size()) {
        Step step = DecodeFront(std::string_view(held_).substr(pos), final, charset_);
        if (step.outcome == Outcome::kNeedMore) break;
        if (step.outcome == Outcome::kKey) out.push_back(step.event);
        if (step.outcome == Outcome::kReport) reports_.push_back(step.report);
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
        Step step = DecodeFront(held_, true, charset_);
        if (step.outcome == Outcome::kKey) out.push_back(step.event);
        if (step.outcome == Outcome::kReport) reports_.push_back(step.report);
        held_.erase(0, std::max<size_t>(step.length, 1));
        Drain(false, out);
    }
}

}  // namespace term
