/*
 * Checks the UTF-8 encoder and decoder against literal bytes. Encoding is tried at each length and
 * with values that have no encoding, decoding of a front through a table of good, cut and
 * malformed starts, and whole texts with stray bytes in them.
 */
#include "platform/model/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, EncodesEachLength) {
    EXPECT_EQ(utf8::Encode(U'A'), "A");
    EXPECT_EQ(utf8::Encode(U'\u00E9'), "\xC3\xA9");
    EXPECT_EQ(utf8::Encode(U'\u2550'), "\xE2\x95\x90");
    EXPECT_EQ(utf8::Encode(U'\U0001F600'), "\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8::Encode(0xD800), "\xEF\xBF\xBD");    // a surrogate: U+FFFD
    EXPECT_EQ(utf8::Encode(0x110000), "\xEF\xBF\xBD");  // past U+10FFFF
}

TEST(Utf8, DecodesTheFrontStrictly) {
    // For a bad sequence, length counts the bytes before the offending one: E2 95 'x' fails at its
    // third byte and gives 2, E0 80 AF at its second and gives 1.
    struct Case {
        const char* name;
        std::string bytes;
        utf8::Front::Kind kind;
        char32_t code_point;
        size_t length;
    } const cases[] = {
        {"ASCII", "Ab", utf8::Front::kCharacter, U'A', 1},
        {"two bytes", "\xC3\xA9x", utf8::Front::kCharacter, U'\u00E9', 2},
        {"three bytes", "\xE2\x95\x90", utf8::Front::kCharacter, U'\u2550', 3},
        {"four bytes", "\xF0\x9F\x98\x80", utf8::Front::kCharacter, U'\U0001F600', 4},
        {"cut short", "\xE2\x95", utf8::Front::kIncomplete, 0, 2},
        {"a lone continuation byte", "\x80", utf8::Front::kInvalid, 0, 1},
        {"overlong two bytes", "\xC0\xAF", utf8::Front::kInvalid, 0, 1},
        {"overlong three bytes", "\xE0\x80\xAF", utf8::Front::kInvalid, 0, 1},
        {"a surrogate", "\xED\xA0\x80", utf8::Front::kInvalid, 0, 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", utf8::Front::kInvalid, 0, 1},
        {"a bad third byte", "\xE2\x95x", utf8::Front::kInvalid, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const utf8::Front f = utf8::DecodeFront(c.bytes);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.length, c.length);
        if (c.kind == utf8::Front::kCharacter) {
            EXPECT_EQ(f.code_point, c.code_point);
        }
    }
}

TEST(Utf8, DecodeSkipsWhatFormsNoCharacter) {
    // The literal is split because "\x80b" would read the b as another hex digit. The final E2 95
    // is incomplete and dropped whole.
    EXPECT_EQ(utf8::Decode("a\xC3\xA9\x80"
                           "b\xE2\x95"),
              U"a\u00E9b");
}

}  // namespace
