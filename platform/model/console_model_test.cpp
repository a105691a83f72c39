#include "platform/model/console_model.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/model/utf8.h"

namespace {

using console::Model;

void PutAll(Model& m, std::string_view text) {
    for (char ch : text) m.Put(static_cast<uint8_t>(ch));
}

TEST(ConsoleModel, WrapsAfterTheWindowsLastColumn) {
    Model m;
    m.SetWindow(1, 5, 80, 25);
    PutAll(m, std::string(80, 'a') + "b");
    EXPECT_EQ(m.RowText(5), std::string(80, 'a'));
    EXPECT_EQ(m.RowText(6), "b");
    EXPECT_EQ(m.CursorColumn(), 2);
    EXPECT_EQ(m.CursorRow(), 6);
    EXPECT_EQ(m.WhereY(), 2);

    // A narrow window wraps at its own edge and back to its own left column.
    Model narrow;
    narrow.SetWindow(11, 2, 15, 3);
    PutAll(narrow, "abcdefg");
    EXPECT_EQ(narrow.RowText(2), std::string(10, ' ') + "abcde");
    EXPECT_EQ(narrow.RowText(3), std::string(10, ' ') + "fg");
    EXPECT_EQ(narrow.WhereX(), 3);
}

TEST(ConsoleModel, ScrollsOnlyTheWindowWhenLeavingItsLastLine) {
    Model m;
    PutAll(m, "title");
    m.SetWindow(1, 5, 80, 7);
    PutAll(m, "one\r\ntwo\r\nthree");
    EXPECT_EQ(m.RowText(7), "three");
    PutAll(m, "\r\nfour");
    EXPECT_EQ(m.RowText(1), "title");
    EXPECT_EQ(m.RowText(4), "");
    EXPECT_EQ(m.RowText(5), "two");
    EXPECT_EQ(m.RowText(6), "three");
    EXPECT_EQ(m.RowText(7), "four");
    EXPECT_EQ(m.RowText(8), "");
    EXPECT_EQ(m.CursorRow(), 7);

    // Filling the window's last line to its last column scrolls at once.
    Model full;
    full.GotoXY(1, 25);
    PutAll(full, std::string(80, 'z'));
    EXPECT_EQ(full.RowText(24), std::string(80, 'z'));
    EXPECT_EQ(full.RowText(25), "");
    EXPECT_EQ(full.CursorColumn(), 1);
    EXPECT_EQ(full.CursorRow(), 25);
}

TEST(ConsoleModel, ControlCodes) {
    Model m;
    m.SetWindow(3, 1, 80, 25);
    PutAll(m, "abc");
    EXPECT_TRUE(m.Put(7));  // bell: reported, nothing shown, cursor stays
    EXPECT_EQ(m.WhereX(), 4);
    EXPECT_FALSE(m.Put(8));  // backspace: one left, nothing erased
    EXPECT_EQ(m.WhereX(), 3);
    EXPECT_EQ(m.RowText(1), "  abc");
    m.Put(8), m.Put(8), m.Put(8), m.Put(8);  // never past the window's left edge
    EXPECT_EQ(m.WhereX(), 1);
    PutAll(m, "xy\n");  // line feed keeps the column
    EXPECT_EQ(m.WhereX(), 3);
    EXPECT_EQ(m.WhereY(), 2);
    m.Put(13);
    EXPECT_EQ(m.WhereX(), 1);
    EXPECT_EQ(m.RowText(1), "  xyc");
}

TEST(ConsoleModel, WindowGotoAndClear) {
    Model m(0x1E);
    PutAll(m, std::string(80 * 3, '#'));
    m.SetWindow(5, 2, 10, 3);
    EXPECT_EQ(m.CursorColumn(), 5);
    EXPECT_EQ(m.CursorRow(), 2);
    m.SetWindow(10, 2, 5, 3);  // invalid: ignored
    m.SetWindow(1, 0, 80, 25);
    EXPECT_EQ(m.WindowLeft(), 5);
    EXPECT_EQ(m.WindowBottom(), 3);

    m.GotoXY(6, 2);
    EXPECT_EQ(m.CursorColumn(), 10);
    m.GotoXY(7, 1);  // outside the window: ignored
    m.GotoXY(1, 3);
    EXPECT_EQ(m.CursorColumn(), 10);
    EXPECT_EQ(m.CursorRow(), 3);

    m.set_attr(0x07);
    m.Clear();
    EXPECT_EQ(m.RowText(1), std::string(80, '#'));
    EXPECT_EQ(m.RowText(2), "####      " + std::string(70, '#'));
    EXPECT_EQ(m.At(5, 2), (console::Cell{' ', 0x07}));
    EXPECT_EQ(m.At(4, 2), (console::Cell{'#', 0x1E}));
    EXPECT_EQ(m.WhereX(), 1);
    EXPECT_EQ(m.WhereY(), 1);
}

TEST(ConsoleModel, RowTextShowsCodePage437) {
    Model m;
    const uint8_t codes[] = {0xCD, 0xC4, 0x7F, 0x01, 0x00, 0x1F, 0xE1, 0xFB, 'A', 0x00, ' '};
    for (uint8_t code : codes) m.Put(code);
    EXPECT_EQ(m.RowText(1), "═─⌂☺ ▼ß√A");
    EXPECT_EQ(m.RowBytes(1).substr(0, 3), "\xCD\xC4\x7F");
}

TEST(ConsoleModel, EveryGlyphMapsBackToItsCode) {
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        std::string_view glyph = console::GlyphUtf8(static_cast<uint8_t>(code));
        ASSERT_FALSE(glyph.empty());
        const utf8::Front front = utf8::DecodeFront(glyph);
        ASSERT_EQ(front.kind, utf8::Front::kCharacter);
        EXPECT_EQ(front.length, glyph.size());
        EXPECT_EQ(console::FromUnicode(front.code_point), code);
    }
    EXPECT_EQ(console::GlyphUtf8(0xCD), "═");
    EXPECT_EQ(console::GlyphUtf8(0xFF), "\u00A0");
    EXPECT_EQ(console::FromUnicode(U'€'), -1);
}

}  // namespace

// PutText is Put for every code, bells counted: short texts, texts that end
// at or cross the window's edge, control codes among glyphs, scrolling.
TEST(ConsoleModel, PutTextIsPutForEveryCode) {
    struct Case {
        int x1, y1, x2, y2;  // window
        int column, row;     // cursor within it
        std::string text;
    };
    const Case kCases[] = {
        {1, 1, 80, 25, 23, 2, "12.34"},
        {1, 1, 80, 25, 76, 2, "12.34"},   // ends at the last column
        {1, 1, 80, 25, 75, 2, "12.34"},   // ends just before it
        {1, 1, 80, 25, 77, 25, "12.34"},  // wraps on the last row: scrolls
        {1, 1, 80, 25, 10, 3, "ab\acd\bxy"},
        {1, 1, 80, 25, 10, 3, "ab\r\nc\x01\x0b\x0c\x09z"},  // glyphs below 14 too
        {11, 2, 15, 3, 2, 1, "abcdefghijkl"},
        {1, 5, 80, 25, 1, 21, std::string(200, '7')},
        {1, 1, 80, 25, 5, 5, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.column << "," << c.row);
        Model bulk(0x1E), single(0x1E);
        for (Model* m : {&bulk, &single}) {
            m->SetWindow(c.x1, c.y1, c.x2, c.y2);
            m->GotoXY(c.column, c.row);
        }
        int bells = 0;
        for (char ch : c.text) bells += single.Put(static_cast<uint8_t>(ch)) ? 1 : 0;
        EXPECT_EQ(bulk.PutText(c.text), bells);
        EXPECT_TRUE(bulk == single);
        EXPECT_EQ(bulk.CursorColumn(), single.CursorColumn());
        EXPECT_EQ(bulk.CursorRow(), single.CursorRow());
    }
}
