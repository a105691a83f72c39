// The bytes that show each code page 437 glyph on the terminal, in the
// character set of the user's locale: UTF-8 as it is; in another character
// set the locale's own character where it has one, else a plain ASCII
// stand-in (box lines as '-', '=', '|' and '+', blocks and shades as '#').
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace term {

using GlyphTable = std::array<std::string, 256>;

// The table for a UTF-8 terminal.
const GlyphTable& Utf8Glyphs();
// The table for a character set as nl_langinfo(CODESET) names it ("UTF-8",
// "ISO-8859-2", "KOI8-R", "ANSI_X3.4-1968"). An unknown one gets ASCII, and so
// does one that does not write ASCII as ASCII (UTF-16, UTF-32).
GlyphTable GlyphsFor(std::string_view codeset);
// The character set of the user's locale (LC_ALL, else LC_CTYPE, else LANG),
// without changing the program's own: from the installed locale, else from
// the name's ".CODESET" part; ASCII for C, POSIX and no locale at all.
std::string LocaleCodeset();

}  // namespace term
