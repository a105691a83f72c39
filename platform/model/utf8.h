// UTF-8, one encoder and one decoder for the whole tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utf8 {

// Appends the UTF-8 form of a code point; surrogates and code points past
// U+10FFFF as U+FFFD.
inline void Append(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline std::string Encode(char32_t c) {
    std::string out;
    Append(out, c);
    return out;
}

// The character at the front of some bytes, strictly: no overlong forms, no
// surrogates, nothing past U+10FFFF.
struct Front {
    enum Kind {
        kCharacter,   // code_point, from the first `length` bytes
        kIncomplete,  // a well-formed start that needs more bytes than there are
        kInvalid,     // the first `length` bytes (at least 1) form no character
    };
    Kind kind;
    char32_t code_point;
    size_t length;
};

inline Front DecodeFront(std::string_view bytes) {
    if (bytes.empty()) return {Front::kIncomplete, 0, 0};
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) return {Front::kCharacter, lead, 1};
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
        return {Front::kInvalid, 0, 1};
    }
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return {Front::kIncomplete, 0, bytes.size()};
        const auto b = static_cast<uint8_t>(bytes[i]);
        const uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return {Front::kInvalid, 0, i};
        code_point = code_point << 6 | (b & 0x3F);
    }
    return {Front::kCharacter, code_point, length};
}

// Every character of a text; bytes that form none are skipped.
inline std::u32string Decode(std::string_view text) {
    std::u32string out;
    while (!text.empty()) {
        const Front f = DecodeFront(text);
        if (f.kind == Front::kCharacter) out += f.code_point;
        text.remove_prefix(f.kind == Front::kCharacter ? f.length : std::max<size_t>(f.length, 1));
    }
    return out;
}

}  // namespace utf8
