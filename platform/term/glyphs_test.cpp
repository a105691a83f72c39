/*
 * Checks which bytes show a code page 437 code in a given character set, and which character set
 * the environment names. Tables from GlyphsFor are looked at code by code, compared whole, and
 * held to rules over the full range of 256 codes. The locale test changes the environment of the
 * process, which the other tests do not read, and puts it back at its end.
 */
#include "platform/term/glyphs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/model/console_model.h"

namespace {

TEST(Glyphs, Utf8UnderEveryWayOfWritingIt) {
    for (const char* name : {"UTF-8", "utf8", "UTF8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(term::GlyphsFor(name), term::Utf8Glyphs());
    }
    EXPECT_EQ(term::Utf8Glyphs()[0xCD], "═");
}

TEST(Glyphs, TheLocalesOwnCharacterElseAnAsciiStandIn) {
    struct Case {
        const char* codeset;
        uint8_t code;
        std::string shown;
    } cases[] = {
        {"ANSI_X3.4-1968", 0xCD, "="}, {"ANSI_X3.4-1968", 0xC4, "-"},
        {"ANSI_X3.4-1968", 0xBA, "|"}, {"ANSI_X3.4-1968", 0xC9, "+"},
        {"ANSI_X3.4-1968", 0xB1, "#"}, {"ANSI_X3.4-1968", 0xDB, "#"},
        {"ANSI_X3.4-1968", 0x82, "e"}, {"ANSI_X3.4-1968", 0x01, "o"},
        {"ANSI_X3.4-1968", 'A', "A"},  {"ANSI_X3.4-1968", 0xFF, " "},
        {"ISO-8859-2", 0x82, "\xE9"},  {"ISO-8859-2", 0xF8, "\xB0"},
        {"ISO-8859-2", 0xCD, "="},     {"ISO-8859-1", 0xE1, "\xDF"},
        {"KOI8-R", 0xCD, "\xA0"},      {"KOI8-R", 0xC4, "\x80"},
        {"KOI8-R", 0x82, "e"},         {"NO-SUCH-CHARSET", 0xCD, "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codeset) + " code " + std::to_string(c.code));
        EXPECT_EQ(term::GlyphsFor(c.codeset)[c.code], c.shown);
    }
}

// Character sets that write ASCII otherwise (byte-order marks, NULs) get
// plain ASCII throughout.
TEST(Glyphs, WideCharacterSetsGetAscii) {
    const term::GlyphTable ascii = term::GlyphsFor("ANSI_X3.4-1968");
    // A set that iconv does not know ends in the same table, so the comparison holds for it too.
    for (const char* codeset : {"UTF-16", "UTF-16LE", "UTF-32", "UTF-32BE", "UCS-2", "IBM037"}) {
        SCOPED_TRACE(codeset);
        EXPECT_EQ(term::GlyphsFor(codeset), ascii);
    }
}

TEST(Glyphs, NoControlByteAndInAsciiOnlyAscii) {
    for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-2", "KOI8-R", "CP437"}) {
        SCOPED_TRACE(codeset);
        const term::GlyphTable table = term::GlyphsFor(codeset);
        for (int code = 0; code < 256; ++code) {
            // Ends the test on an empty glyph, whose first byte is read next.
            ASSERT_FALSE(table[code].empty()) << code;
            const auto first = static_cast<unsigned char>(table[code][0]);
            EXPECT_TRUE(first >= 0x20 && first != 0x7F) << code;
            if (std::string(codeset) == "ANSI_X3.4-1968") {
                EXPECT_EQ(table[code].size(), 1u) << code;
                EXPECT_LT(first, 0x80) << code;
            }
        }
    }
    // Code page 437 itself shows every glyph as its own code, from 32 on.
    const term::GlyphTable cp437 = term::GlyphsFor("CP437");
    for (int code = 0x20; code < 256; ++code) {
        if (code == 0x7F) continue;
        EXPECT_EQ(cp437[code], std::string(1, char(code))) << code;
    }
}

TEST(Glyphs, TheUsersLocale) {
    // A null means the variable is unset. In xx_XX.KOI8-R@euro the set is what lies between the
    // dot and the @.
    struct Case {
        const char* lc_all;
        const char* lang;
        std::string codeset;
    } cases[] = {
        {nullptr, nullptr, "ANSI_X3.4-1968"},
        {"C", "C.UTF-8", "ANSI_X3.4-1968"},
        {nullptr, "C.UTF-8", "UTF-8"},
        {"POSIX", nullptr, "ANSI_X3.4-1968"},
        {"pl_PL.ISO-8859-2", nullptr, "ISO-8859-2"},  // not installed: its name says
        {"xx_XX.KOI8-R@euro", nullptr, "KOI8-R"},
        {"xx_XX", nullptr, "ANSI_X3.4-1968"},
    };
    const char* saved[3];
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string kept[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = getenv(names[i]);
        // Copied because later setenv and unsetenv calls may invalidate the pointer; saved[i] then
        // only tells whether the variable was set.
        if (saved[i]) kept[i] = saved[i];
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lang ? c.lang : "-"));
        // LC_CTYPE ranks before LANG and would hide it.
        unsetenv("LC_CTYPE");
        c.lc_all ? setenv("LC_ALL", c.lc_all, 1) : unsetenv("LC_ALL");
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        EXPECT_EQ(term::LocaleCodeset(), c.codeset);
    }
    // Reached after a mismatch too, since EXPECT_EQ does not leave the test.
    for (int i = 0; i < 3; ++i)
        saved[i] ? setenv(names[i], kept[i].c_str(), 1) : unsetenv(names[i]);
}

}  // namespace
