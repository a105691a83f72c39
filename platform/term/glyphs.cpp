#include "platform/term/glyphs.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>

#include "platform/model/console_model.h"

namespace term {
namespace {

// Plain ASCII for the codes below 32 and from 128 on, in code order.
constexpr std::string_view kLowStandIns = " oo****.#oo*****><|!PS-|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 0x80-0xAF
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"  // 0xB0-0xDF
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";                 // 0xE0-0xFF
static_assert(kLowStandIns.size() == 32);
static_assert(kHighStandIns.size() == 128);

char StandIn(int code) {
    if (code < 32) return kLowStandIns[code];
    if (code == 0x7F) return '^';
    if (code >= 0x80) return kHighStandIns[code - 0x80];
    return static_cast<char>(code);
}

bool IsUtf8(std::string_view codeset) {
    std::string plain;
    for (char c : codeset)
        if (c != '-' && c != '_')
            plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain == "utf8";
}

// The glyph converted to the character set; empty when it has no such character.
std::string Convert(iconv_t to, std::string_view utf8) {
    char out[16];
    char* in_ptr = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* out_ptr = out;
    size_t out_left = sizeof out;
    iconv(to, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) ||
        in_left != 0 || iconv(to, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1))
        return {};
    return std::string(out, out_ptr);
}

// Whether the character set writes printable ASCII as ASCII, one byte each
// (not so in UTF-16, UTF-32 or EBCDIC).
bool KeepsAscii(iconv_t to) {
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c) ascii += c;
    char out[2 * 0x60];
    char* in_ptr = ascii.data();
    size_t in_left = ascii.size();
    char* out_ptr = out;
    size_t out_left = sizeof out;
    iconv(to, nullptr, nullptr, nullptr, nullptr);
    return iconv(to, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
           iconv(to, nullptr, nullptr, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
           std::string_view(out, static_cast<size_t>(out_ptr - out)) == ascii;
}

}  // namespace

const GlyphTable& Utf8Glyphs() {
    static const GlyphTable table = [] {
        GlyphTable t;
        for (int code = 0; code < 256; ++code)
            t[code] = std::string(console::GlyphUtf8(static_cast<uint8_t>(code)));
        return t;
    }();
    return table;
}

GlyphTable GlyphsFor(std::string_view codeset) {
    if (IsUtf8(codeset)) return Utf8Glyphs();
    GlyphTable table;
    iconv_t to = iconv_open(std::string(codeset).c_str(), "UTF-8");
    if (to != reinterpret_cast<iconv_t>(-1) && !KeepsAscii(to)) {
        // The terminal gets ASCII alone, as the rest of the output is.
        iconv_close(to);
        to = reinterpret_cast<iconv_t>(-1);
    }
    for (int code = 0; code < 256; ++code) {
        std::string glyph;
        if (code >= 0x20 && code < 0x7F)
            glyph = std::string(1, static_cast<char>(code));
        else if (to != reinterpret_cast<iconv_t>(-1))
            glyph = Convert(to, Utf8Glyphs()[code]);
        // Whatever the conversion gives, no control character reaches the terminal.
        const auto first = glyph.empty() ? 0 : static_cast<unsigned char>(glyph[0]);
        if (first < 0x20 || first == 0x7F) glyph = std::string(1, StandIn(code));
        table[code] = glyph;
    }
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    return table;
}

std::string LocaleCodeset() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) return "ANSI_X3.4-1968";
    if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0))) {
        std::string codeset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return codeset;
    }
    // Not installed here: the character set its name says, which is the
    // terminal's all the same.
    std::string_view rest(name);
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return "ANSI_X3.4-1968";
    rest.remove_prefix(dot + 1);
    return std::string(rest.substr(0, rest.find('@')));
}

}  // namespace term
